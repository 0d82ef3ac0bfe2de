"""The module's exceptions: one base class, so a caller can catch them all."""


class GreltError(ValueError):
    """Anything the module refuses or cannot do; a ValueError, as bad input is."""


class LibraryError(GreltError, OSError):
    """The library was not found, did not load, or is not libgrelt-relief 1."""
