// Where one output goes: the path as given, followed through its symbolic
// links, and what kind of file waits there.
#pragma once

#include <sys/types.h>

#include <string>

enum class TOutputKind {
  File,            // a new path or a regular file: replaced through a temporary
  Stream,          // a character device or a FIFO: written to directly
  StandardOutput,  // "-"
};

struct TOutputTarget {
  TOutputKind Kind = TOutputKind::File;
  std::string Final;   // after following symbolic links
  std::string Key;     // FileIdentity(Final), or "standard output"
  bool Exists = false;
  mode_t Mode = 0;     // of an existing file, kept by its replacement
};

// Resolves Path for Option. A runtime HostError when it cannot be an output
// (a directory, a socket, a block device, a link of another user in a sticky
// world-writable folder, a read-only file unless ReplaceReadOnly), or when
// Binary content would go to a terminal.
TOutputTarget ResolveOutput(const std::string& Option, const std::string& Path, bool Binary, bool ReplaceReadOnly);

// One file, however it was named: device and inode when it exists, else the
// real path of its folder and its name.
std::string FileIdentity(const std::string& Path);

// "d/x.obj" -> "d" and "x.obj"; "x.obj" -> "." and "x.obj".
std::string FolderOf(const std::string& Path);
std::string BaseOf(const std::string& Path);

// The message of an output that cannot be written, as a runtime HostError.
[[noreturn]] void CannotWrite(const std::string& Path, const std::string& Reason);
