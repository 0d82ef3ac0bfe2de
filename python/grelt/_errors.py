"""The module's exceptions: one base class, so a caller can catch them all."""


class GreltError(ValueError):
    """Anything the module refuses or cannot do; a ValueError, as bad input is."""


class PluginError(GreltError, OSError):
    """The plug-in was not found, did not load, or lacks an entry point."""
