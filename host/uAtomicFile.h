// Output files appear whole or not at all: the content goes to a temporary
// file in the target folder, which is renamed over the target at the end.
#pragma once

#include <cstdio>
#include <string>

struct TAtomicFile {
  std::string Target;
  std::string Temporary;
  std::FILE* Stream = nullptr;
  bool Committed = false;

  // Creates the temporary file; a runtime HostError when the folder is not
  // writable.
  explicit TAtomicFile(const std::string& Path);
  // Flushes, closes and renames; a runtime HostError (and nothing left
  // behind) when any of it fails.
  void Commit();
  // Removes the temporary file unless committed.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;
};

// The whole of Bytes as the file at Path.
void WriteFileAtomically(const std::string& Path, const void* Bytes, std::size_t Size);
