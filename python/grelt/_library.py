"""The C library libgrelt-relief: where it is found, its interface declared
for ctypes (every function with its argument and result types: without them
ctypes passes a Python integer as a C int, and a ptrdiff_t argument gets
whatever the register's upper half holds), and the one the module uses.

ctypes lets go of the interpreter's lock for each call and the library needs
no lock of its callers', so Python threads run calls at the same time."""

import ctypes
import os
import struct
import threading

from ._errors import LibraryError

LIBRARY_FILE = "libgrelt-relief.so.1"  # the interface this module speaks: version 1
SYSTEM_DIRS = ["/usr/local/lib"]  # beside what the dynamic linker searches by itself
_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

c_int32, c_uint32, c_int64, c_double = ctypes.c_int32, ctypes.c_uint32, ctypes.c_int64, ctypes.c_double
c_ptrdiff, c_void_p, c_char_p = ctypes.c_ssize_t, ctypes.c_void_p, ctypes.c_char_p


class Settings(ctypes.Structure):
    _fields_ = [("height", c_int32), ("offset", c_int32), ("scale", c_int32), ("seamless", c_int32),
                ("seeded", c_int32), ("seed", c_uint32), ("persistence", c_double)]


class Grid(ctypes.Structure):
    _fields_ = [("kind", c_int32), ("nu", c_int32), ("nv", c_int32), ("reserved", c_int32),
                ("points", c_void_p), ("points_stride_u", c_ptrdiff), ("points_stride_v", c_ptrdiff),
                ("points_stride_xyz", c_ptrdiff),
                ("enabled", c_void_p), ("enabled_stride_u", c_ptrdiff), ("enabled_stride_v", c_ptrdiff),
                ("locked", c_void_p), ("locked_stride_u", c_ptrdiff), ("locked_stride_v", c_ptrdiff)]


class Output(ctypes.Structure):
    _fields_ = [("moved", c_void_p), ("moved_stride_u", c_ptrdiff), ("moved_stride_v", c_ptrdiff),
                ("moved_stride_xyz", c_ptrdiff),
                ("normals", c_void_p), ("normals_stride_u", c_ptrdiff), ("normals_stride_v", c_ptrdiff),
                ("normals_stride_xyz", c_ptrdiff),
                ("displacement", c_void_p), ("displacement_stride_u", c_ptrdiff),
                ("displacement_stride_v", c_ptrdiff)]


class Rules(ctypes.Structure):
    _fields_ = [("grid_min", c_int32), ("grid_max", c_int32),
                ("height_default", c_int32), ("height_min", c_int32), ("height_max", c_int32),
                ("offset_default", c_int32), ("offset_min", c_int32), ("offset_max", c_int32),
                ("scale_default", c_int32), ("scale_min", c_int32), ("scale_max", c_int32),
                ("seamless_default", c_int32),
                ("seed_min", c_int64), ("seed_max", c_int64), ("seed_drawn_max", c_int64),
                ("start_height", c_int32), ("reserved", c_int32),
                ("persistence_default", c_double), ("persistence_min", c_double), ("persistence_max", c_double)]


class ShapeInfo(ctypes.Structure):
    _fields_ = [("name", c_char_p), ("kind", c_int32), ("default_nu", c_int32), ("default_nv", c_int32),
                ("min_nu", c_int32), ("min_nv", c_int32), ("radius", c_double), ("minor_radius", c_double)]


class MeshCounts(ctypes.Structure):
    _fields_ = [("vertices", c_int32), ("faces", c_int32), ("corners", c_int32), ("edges", c_int32),
                ("triangles", c_int32), ("south_pole", c_int32), ("north_pole", c_int32)]


class MeshArrays(ctypes.Structure):
    _fields_ = [(name, c_void_p) for name in ("vertex_u", "vertex_v", "vertex_of", "face_start", "face_size",
                                              "corner_vertex", "corner_uv", "edges", "corner_edge", "triangles")]


# name: (result type, argument types)
_FUNCTIONS = {
    "grelt_status_message": (c_char_p, [ctypes.c_int]),
    "grelt_version": (c_char_p, []),
    "grelt_settings_defaults": (None, [ctypes.POINTER(Settings)]),
    "grelt_settings_check": (ctypes.c_int, [ctypes.POINTER(Settings)]),
    "grelt_relief": (ctypes.c_int, [ctypes.POINTER(Grid), ctypes.POINTER(Settings), c_int32,
                                    ctypes.POINTER(Output)]),
    "grelt_grid_record": (None, [ctypes.POINTER(Grid), c_void_p]),
    "grelt_release_memory": (None, []),
    "grelt_rules_get": (None, [ctypes.POINTER(Rules)]),
    "grelt_shape_info_get": (ctypes.c_int, [c_int32, ctypes.POINTER(ShapeInfo)]),
    "grelt_shape_points": (ctypes.c_int, [c_int32, c_int32, c_int32, c_void_p, c_ptrdiff, c_ptrdiff, c_ptrdiff]),
    "grelt_seam_originals": (ctypes.c_int, [c_int32, c_int32, c_int32, c_void_p]),
    "grelt_mesh_counts_get": (ctypes.c_int, [c_int32, c_int32, c_int32, ctypes.POINTER(MeshCounts)]),
    "grelt_mesh_topology": (ctypes.c_int, [c_int32, c_int32, c_int32, ctypes.POINTER(MeshArrays)]),
}

# The statuses of grelt_relief.h that the module tells apart.
OK = 0
ERROR_STRIDE = 5
ERROR_OVERLAP = 6
ERROR_POINT_NOT_FINITE = 14


class Library:
    """A loaded libgrelt-relief: its path, version and declared functions
    (lib.grelt_relief and so on)."""

    def __init__(self, path, handle):
        self.path = path
        for name, (result, arguments) in _FUNCTIONS.items():
            function = getattr(handle, name)
            function.restype = result
            function.argtypes = arguments
            setattr(self, name, function)
        self.version = self.grelt_version().decode()

    def message(self, status):
        """The library's line for a status ("height must be from 0 to 128")."""
        return self.grelt_status_message(status).decode()


def library_places():
    """The files tried, in order, when neither library= nor GRELT_LIBRARY
    names one: beside this package; the folders the build wrote into
    _build.py (the build tree's bin/ for the module staged there, the
    prefix's library folder for an installed one, relative to this package
    so a staged or moved tree works; absolute in the Blender add-on's copy);
    then /usr/local/lib. After them the dynamic linker's own search (its
    cache, /usr/lib, LD_LIBRARY_PATH) is asked for the file's name."""
    folders = [_PACKAGE_DIR]
    try:
        from ._build import LIBRARY_DIRS
    except ImportError:
        LIBRARY_DIRS = []
    folders += [os.path.normpath(os.path.join(_PACKAGE_DIR, folder)) for folder in LIBRARY_DIRS]
    places = []
    for folder in folders + SYSTEM_DIRS:
        path = os.path.join(folder, LIBRARY_FILE)
        if path not in places:
            places.append(path)
    return places


def _given_path(path, source):
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise LibraryError(f"library must be a path, not {path!r}")
    path = os.path.abspath(os.fsdecode(path))
    if not os.path.isfile(path):
        raise LibraryError(f"library not found: {path}{source}")
    return path


def find_library(library=None):
    """The library's path: library when given and not empty, else
    GRELT_LIBRARY when set and not empty (a name that is not a file is an
    error, not passed over), else the first of library_places() that is a
    file; None when the dynamic linker is to look for LIBRARY_FILE."""
    if library is not None and (not isinstance(library, (str, bytes, os.PathLike)) or os.fspath(library)):
        return _given_path(library, "")
    from_environment = os.environ.get("GRELT_LIBRARY", "")
    if from_environment:
        return _given_path(from_environment, " (from GRELT_LIBRARY)")
    for path in library_places():
        if os.path.isfile(path):
            return path
    return None


def _check_loadable(path):
    # A 32-bit Python cannot load the 64-bit build, nor this one a 32-bit
    # library; and a library built with AddressSanitizer ends the whole
    # process when it is loaded into one that did not start with the ASan
    # runtime: refuse each here, with its reason.
    if struct.calcsize("P") != 8:
        raise LibraryError("the grelt module needs a 64-bit Python: it calls the library's 64-bit build")
    try:
        with open(path, "rb") as file:
            content = file.read()
    except OSError as error:
        raise LibraryError(f"cannot load library {path}: {error.strerror}") from None
    if content[:4] != b"\x7fELF":
        raise LibraryError(f"cannot load library {path}: not a shared library")
    if content[4] != 2:
        raise LibraryError(f"cannot load library {path}: a 32-bit library; this module calls the 64-bit build")
    if b"libasan.so" in content:
        try:
            with open("/proc/self/maps", "rb") as maps:
                has_asan = b"libasan.so" in maps.read()
        except OSError:
            return
        if not has_asan:
            raise LibraryError(f"cannot load library {path}: it is built with AddressSanitizer, whose runtime "
                               "this process did not start with (run Python with "
                               "LD_PRELOAD=$(gcc -print-file-name=libasan.so))")


_loaded = {}  # path (None: the linker's search) -> Library
_current = [None]
_lock = threading.Lock()


def _load(path):
    if path is not None:
        _check_loadable(path)
    try:
        handle = ctypes.CDLL(path or LIBRARY_FILE, mode=os.RTLD_NOW | os.RTLD_LOCAL)
    except OSError as error:
        if path is not None:
            raise LibraryError(f"cannot load library {path}: {error}") from None
        raise LibraryError("library not found: looked for " + ", ".join(library_places())
                           + f" and {LIBRARY_FILE} on the system's library path (give library=PATH or set "
                           "GRELT_LIBRARY)") from None
    missing = [name for name in _FUNCTIONS if not hasattr(handle, name)]
    if missing:
        raise LibraryError(f"library {path or LIBRARY_FILE} lacks {', '.join(missing)}: not libgrelt-relief "
                           "version 1")
    return Library(path or LIBRARY_FILE, handle)


def _get(path):
    with _lock:
        if path not in _loaded:
            _loaded[path] = _load(path)
        return _loaded[path]


def load_library(library=None):
    """The library find_library(library) finds, loaded (once per path); it
    becomes the one the module's functions use when they are given none.
    LibraryError, naming what was looked for, when it cannot be loaded."""
    loaded = _get(find_library(library))
    _current[0] = loaded
    return loaded


def current(library=None):
    """The library a function uses: library itself when it is a Library, the
    one it names (loaded if need be, without becoming the default), else the
    default: the last one
    load_library loaded, or the one found by default, loaded now."""
    if isinstance(library, Library):
        return library
    if library is not None:
        return _get(find_library(library))
    return _current[0] or load_library()
