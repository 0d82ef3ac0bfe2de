"""What one call hands the plug-in, kept for the whole process: one record
and one settings file, both rewritten for every call under the call lock.

The settings file lives in memory (memfd), named by its /proc/self/fd path,
which the plug-in opens like any file; where that is not available, one file
in a private temporary folder, removed when the process ends. A forked child
makes its own, so parent and child never write each other's."""

import atexit
import ctypes
import os
import shutil
import tempfile

from ._errors import GreltError
from ._record import RECORD_SIZE


class _ExecContext(ctypes.Structure):
    # The host's record passed first; the plug-in reads only the settings
    # path, a NUL-terminated UTF-16 string.
    _fields_ = [("settings_path", ctypes.c_void_p)]


class _Channel:
    def __init__(self):
        self.pid = os.getpid()
        self.record = ctypes.create_string_buffer(RECORD_SIZE)  # zero-filled
        self.descriptor, self.path, self.folder = self._settings_file()
        self.wide = ctypes.create_string_buffer(self.path.encode("utf-16-le") + b"\0\0")
        self.context = _ExecContext(ctypes.cast(self.wide, ctypes.c_void_p))

    @staticmethod
    def _settings_file():
        if hasattr(os, "memfd_create"):
            try:
                descriptor = os.memfd_create("grelt-settings", os.MFD_CLOEXEC)
            except OSError:
                pass
            else:
                path = f"/proc/self/fd/{descriptor}"
                if os.path.isfile(path):
                    return descriptor, path, None
                os.close(descriptor)
        folder = tempfile.mkdtemp(prefix="grelt.")
        atexit.register(shutil.rmtree, folder, True)
        path = os.path.join(folder, "settings.ini")
        descriptor = os.open(path, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o600)
        try:
            path.encode("utf-16-le")
        except UnicodeEncodeError:
            raise GreltError(f"settings path {path!r} cannot be handed over as UTF-16") from None
        return descriptor, path, folder

    def write_settings(self, text):
        data = text.encode("utf-8")
        os.ftruncate(self.descriptor, 0)
        if os.pwrite(self.descriptor, data, 0) != len(data):
            raise GreltError("the settings file could not be written")


_channel = None


def channel():
    """This process's record and settings file; call with the call lock held."""
    global _channel
    if _channel is None or _channel.pid != os.getpid():
        _channel = _Channel()
    return _channel
