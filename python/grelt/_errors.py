"""The module's exceptions: one base class, so a caller can catch them all."""


class GreltError(Exception):
    """Anything the module refuses or cannot do."""


class PluginError(GreltError, OSError):
    """The plug-in was not found, did not load, or lacks an entry point."""
