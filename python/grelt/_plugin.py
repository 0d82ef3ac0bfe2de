"""Finding and loading the plug-in as grelt does: dlopen, then the three
entry points looked up by name; nothing else of the library is used."""

import ctypes
import os
import struct
import threading

from ._errors import PluginError

PLUGIN_FILE = "libGrelt.so"
ENTRY_POINTS = ("PluginNameVQ7", "PluginRgstVQ7", "PluginExecVQ7")

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

# The plug-in keeps its working state in the library: one call at a time.
CALL_LOCK = threading.Lock()
_loaded = {}


def installed_plugin_paths():
    """Where the plug-in is looked for when neither plugin= nor GRELT_PLUGIN
    names it: beside this package, then in the library folder of the prefix
    the package is installed in (found from the package's own location, so a
    staged or moved prefix works; only an installed package knows the way)."""
    paths = [os.path.join(_PACKAGE_DIR, PLUGIN_FILE)]
    try:
        from ._installed import LIBRARY_FROM_PACKAGE
    except ImportError:
        return paths
    paths.append(os.path.normpath(os.path.join(_PACKAGE_DIR, LIBRARY_FROM_PACKAGE, PLUGIN_FILE)))
    return paths


def find_plugin(plugin=None):
    """The plug-in's absolute path: plugin when given and not empty, else
    GRELT_PLUGIN when set and not empty (a name that is not a file is an
    error, not passed over), else the first of installed_plugin_paths() that
    is a file. PluginError naming what was looked for when it is not there."""
    if plugin is not None and not isinstance(plugin, (str, bytes, os.PathLike)):
        raise PluginError(f"plugin must be a path, not {plugin!r}")
    given = os.fsdecode(plugin) if plugin is not None else ""
    if given:
        path = os.path.abspath(given)
        if not os.path.isfile(path):
            raise PluginError(f"plug-in not found: {path}")
        return path
    from_environment = os.environ.get("GRELT_PLUGIN", "")
    if from_environment:
        path = os.path.abspath(from_environment)
        if not os.path.isfile(path):
            raise PluginError(f"plug-in not found: {path} (from GRELT_PLUGIN)")
        return path
    candidates = installed_plugin_paths()
    for path in candidates:
        if os.path.isfile(path):
            return path
    raise PluginError(
        "plug-in not found: looked for " + " and ".join(candidates) + " (give plugin=PATH or set GRELT_PLUGIN)"
    )


def _check_word_size(path):
    # The 32-bit x86 build's entry points use the standard-call convention,
    # which ctypes cannot call outside Windows; this module calls the 64-bit
    # build, whose entry points follow the platform's C convention.
    if struct.calcsize("P") != 8:
        raise PluginError("the grelt module needs a 64-bit Python: it calls the plug-in's 64-bit build")
    try:
        with open(path, "rb") as file:
            head = file.read(5)
    except OSError as error:
        raise PluginError(f"cannot load plug-in {path}: {error.strerror}") from None
    if head[:4] != b"\x7fELF":
        raise PluginError(f"cannot load plug-in {path}: not a shared library")
    if head[4] != 2:
        raise PluginError(f"cannot load plug-in {path}: a 32-bit library; this module calls the 64-bit build")


def _check_sanitizer_runtime(path):
    # A library built with AddressSanitizer ends the whole process when it is
    # loaded into one that did not start with the ASan runtime: refuse it
    # here instead, with the way to run it.
    try:
        with open(path, "rb") as file:
            needs_asan = b"libasan.so" in file.read()
        with open("/proc/self/maps", "rb") as maps:
            has_asan = b"libasan.so" in maps.read()
    except OSError:
        return
    if needs_asan and not has_asan:
        raise PluginError(f"cannot load plug-in {path}: it is built with AddressSanitizer, whose runtime this "
                          "process did not start with (run Python with LD_PRELOAD=$(gcc -print-file-name=libasan.so))")


class Plugin:
    """A loaded plug-in: its path and its three entry points."""

    def __init__(self, path, library):
        self.path = path
        self.name_entry = library.PluginNameVQ7
        self.name_entry.argtypes = []
        self.name_entry.restype = ctypes.c_void_p
        self.exec_entry = library.PluginExecVQ7
        self.exec_entry.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.exec_entry.restype = None

    @property
    def name(self):
        """The plug-in's display name."""
        address = self.name_entry()
        units = []
        while len(units) < 256:
            unit = ctypes.c_uint16.from_address(address + 2 * len(units)).value
            if unit == 0:
                break
            units.append(unit)
        return struct.pack(f"<{len(units)}H", *units).decode("utf-16-le", errors="replace")


def load_plugin(plugin=None):
    """The plug-in find_plugin(plugin) finds, loaded (once per path)."""
    path = find_plugin(plugin)
    if path in _loaded:
        return _loaded[path]
    _check_word_size(path)
    _check_sanitizer_runtime(path)
    try:
        library = ctypes.CDLL(path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
    except OSError as error:
        raise PluginError(f"cannot load plug-in {path}: {error}") from None
    missing = [name for name in ENTRY_POINTS if not hasattr(library, name)]
    if missing:
        plural = "s" if len(missing) > 1 else ""
        raise PluginError(f"plug-in {path} lacks the entry point{plural} {', '.join(missing)}")
    _loaded[path] = Plugin(path, library)
    return _loaded[path]
