"""The grelt module: the copy packed into the add-on, else one on the path."""

try:
    from . import grelt
except ImportError:
    import grelt  # noqa: F401  (running from the source tree, PYTHONPATH=build/<preset>/python)
