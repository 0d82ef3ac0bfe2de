// The output files of one command, all or nothing. Every output is claimed
// first (checked against the others and against the inputs), its content is
// written only when all of them are ready, and a failure anywhere leaves every
// target as it was:
// - a new path or a regular file is written to a temporary file
//   ".NAME.grelt-XXXXXX" in its folder, which is opened when the output is
//   claimed: the temporary is made, written and put in place relative to
//   that folder, so a folder moved meanwhile gets its outputs all the same;
// - a symbolic link is followed, and the file it leads to is replaced so;
// - a character device or a FIFO is written to directly, as a stream (no
//   rename, nothing replaced);
// - "-" is the standard output, for one output at most;
// - a directory, or any other kind of file, is refused.
// The temporaries are put in place last, all or none (outputs/uPlacement.h),
// with the interrupts held meanwhile.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "outputs/uOutputStream.h"

// An output, as it was written: the option that asked for it and its path
// ("-" for standard output).
struct TWrittenOutput {
  std::string Option;
  std::string Path;
};

class TOutputSet {
 public:
  TOutputSet();
  ~TOutputSet();  // removes every temporary file not put in place
  TOutputSet(const TOutputSet&) = delete;
  TOutputSet& operator=(const TOutputSet&) = delete;

  // A file the command reads (Option names it in messages); no output may be
  // the same file. Paths that name nothing are left to the reader to refuse.
  void AddInput(const std::string& Option, const std::string& Path);

  // Checks Path for Option: a usage HostError when it is the same file as an
  // output or input claimed before, or a second "-"; a runtime HostError when
  // it cannot be an output (a directory, a socket, a block device, a folder
  // that does not exist). Opens the folder of a file or stream, and creates
  // the temporary file of a file output. Binary content is refused (a
  // runtime HostError) when the output is a terminal: standard output, or a
  // terminal named by its path.
  void Claim(const std::string& Option, const std::string& Path, bool Binary = true);

  // The content of the claimed output Path.
  void Set(const std::string& Path, TOutputWriter Writer);

  // Whether an output goes to standard output (the summary then goes to
  // standard error).
  bool UsesStandardOutput() const;

  // Writes every temporary file, then every stream, then puts every
  // temporary file in place. A runtime HostError (and every target left as
  // it was, but for a stream written before the failure) when any of it
  // fails; when standard output's reader has gone, the same without a
  // message (QuietBrokenPipe).
  void Commit();

  // Every output, in the order claimed, once Commit has written them.
  std::vector<TWrittenOutput> Written() const;

  // A read-only file is replaced too (--force); otherwise it is an error.
  bool ReplaceReadOnly = false;

  struct TOutput;

 private:
  std::vector<std::unique_ptr<TOutput>> Outputs;
  std::vector<std::pair<std::string, std::string>> InputKeys;  // option, identity
  TOutput& Find(const std::string& Path);
};
