// Temporary files and folders of the run, removed when SIGINT, SIGTERM or
// SIGHUP ends it: the handler removes every one still registered, then the
// process exits with 128 + the signal's number.
#pragma once

#include <string>

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, and ignores SIGXFSZ and SIGPIPE
// so that a reader going away is an ordinary write error.
void InstallInterruptHandlers();

// Registers a path to remove on an interrupt (a folder with rmdir, after
// every file registered later); returns its slot. Throws a runtime HostError
// when the path is too long or every slot is taken.
int RegisterTemporary(const std::string& Path, bool Folder);

// mkstemp and mkdtemp with the result registered at once, interrupts held
// off in between. Return the descriptor (or -1) and true (or false), errno set
// on failure; Slot is -1 then.
int MakeTemporaryFile(std::string& Pattern, int& Slot);
bool MakeTemporaryFolder(std::string& Pattern, int& Slot);

// The path of Slot is gone or kept for good: an interrupt leaves it alone.
void ForgetTemporary(int Slot);

// Registration for the lifetime of a scope.
struct TTemporaryMark {
  int Slot;
  TTemporaryMark(const std::string& Path, bool Folder) : Slot(RegisterTemporary(Path, Folder)) {}
  ~TTemporaryMark() { ForgetTemporary(Slot); }
  TTemporaryMark(const TTemporaryMark&) = delete;
  TTemporaryMark& operator=(const TTemporaryMark&) = delete;
};
