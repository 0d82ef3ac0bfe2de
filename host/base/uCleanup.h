// Temporary files and folders of the run, removed when SIGINT, SIGTERM or
// SIGHUP ends it: the handler removes every one still registered, then the
// process exits with 128 + the signal's number (saying on stderr, when the
// run's outputs were all in place already, that they are).
#pragma once

#include <signal.h>

#include <string>

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, and ignores SIGXFSZ and SIGPIPE
// so that a reader going away is an ordinary write error.
void InstallInterruptHandlers();

// Registers a path to remove on an interrupt (a folder with rmdir, after
// every file registered later); returns its slot. Throws a runtime HostError
// when the path is too long or every slot is taken.
int RegisterTemporary(const std::string& Path, bool Folder);

// mkdtemp with the result registered at once, interrupts held off in
// between. False, errno set, on failure; Slot is -1 then.
bool MakeTemporaryFolder(std::string& Pattern, int& Slot);

// A new file of its own in the folder open as FolderFd (so that it stays in
// that folder whatever is renamed meanwhile), named Prefix followed by six
// random letters and digits, opened for writing with mode 0600 and
// registered at once, interrupts held off in between: the descriptor, with
// Name set to the name made and Slot to its slot; or -1, errno set, Slot -1.
int MakeTemporaryFileAt(int FolderFd, const std::string& Prefix, std::string& Name, int& Slot);

// The path of Slot is gone or kept for good: an interrupt leaves it alone.
void ForgetTemporary(int Slot);

// Every output of the run is in place: an interrupt from now on ends the
// run with "grelt: interrupted; every output was already written" on
// stderr, so that its exit code is not taken for a run that wrote nothing.
void NoteOutputsPlaced();

// SIGINT, SIGTERM and SIGHUP held for the scope: one that arrives meanwhile
// is delivered when the scope ends, so that what is done inside is done
// whole.
struct TInterruptsHeld {
  sigset_t Old;
  TInterruptsHeld();
  ~TInterruptsHeld();
  TInterruptsHeld(const TInterruptsHeld&) = delete;
  TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;
};
