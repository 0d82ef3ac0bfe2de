"""The grelt module: the copy packed into the add-on, else one on the path."""

try:
    from . import grelt
    from .grelt import _rules as rules
except ImportError:
    import grelt  # noqa: F401  (running from the source tree, PYTHONPATH=build/<preset>/python)
    from grelt import _rules as rules  # noqa: F401
