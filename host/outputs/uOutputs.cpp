/*
 * Gathers a command's outputs and writes them together. Claim resolves each path and rejects one
 * that matches a recorded input or an earlier output; for a file target it opens the folder and a
 * temporary file there. Set attaches each writer, and Commit writes the temporaries, then standard
 * output and the streams, and then places every temporary. AddInput must run before the Claims it
 * guards, since Claim checks only the inputs recorded so far.
 */
#include "outputs/uOutputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/uCleanup.h"
#include "base/uHostError.h"
#include "outputs/uOutputTarget.h"
#include "outputs/uPlacement.h"

namespace {

// A new file gets the usual permissions; a replaced one keeps its own.
mode_t NewFileMode() {
  // umask can only be read by setting it, so it is restored at once; a mask of 022 gives 0644.
  const mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

}  // namespace

struct TOutputSet::TOutput {
  std::string Option;
  std::string Path;  // as given
  TOutputTarget Target;
  int Folder = -1;        // the folder of Target.Final, open since the claim
  std::string Name;       // Target.Final's name in it
  std::string Temporary;  // in Folder
  // Filled by MakeTemporaryFileAt with the temporary's slot; -1 when there is none, or once Commit
  // has placed it.
  int Slot = -1;
  std::FILE* Stream = nullptr;
  bool Placed = false;
  TOutputWriter Writer;

  // A named stream counts as standard output when its identity equals Own, as /dev/stdout does; an
  // empty Own matches nothing.
  bool ToStandardOutput(const std::string& Own) const {
    return Target.Kind == TOutputKind::StandardOutput ||
           (Target.Kind == TOutputKind::Stream && !Own.empty() && Target.Key == Own);
  }
};

TOutputSet::TOutputSet() = default;

TOutputSet::~TOutputSet() {
  for (const auto& Output : Outputs) {
    if (Output->Stream != nullptr) std::fclose(Output->Stream);
    // This also runs after a failed Claim or Commit, and it removes the temporary relative to the
    // held folder.
    if (!Output->Temporary.empty() && !Output->Placed) unlinkat(Output->Folder, Output->Temporary.c_str(), 0);
    ForgetTemporary(Output->Slot);
    if (Output->Folder >= 0) close(Output->Folder);
  }
}

void TOutputSet::AddInput(const std::string& Option, const std::string& Path) {
  struct stat Info;
  // A path that names nothing yet gets no key, so it cannot clash with an output.
  if (stat(Path.c_str(), &Info) != 0) return;
  InputKeys.emplace_back(Option, FileIdentity(Path));
}

void TOutputSet::Claim(const std::string& Option, const std::string& Path, bool Binary) {
  auto Output = std::make_unique<TOutput>();
  Output->Option = Option;
  Output->Path = Path;
  Output->Target = ResolveOutput(Option, Path, Binary, ReplaceReadOnly);
  const TOutputTarget& Target = Output->Target;
  for (const auto& [Input, Key] : InputKeys)
    if (Key == Target.Key) UsageError(Option + " " + Path + " is the file " + Input + " reads");
  for (const auto& Other : Outputs) {
    if (Other->Target.Key != Target.Key) continue;
    // Every "-" has the key "standard output", so a match here is a second "-".
    if (Target.Kind == TOutputKind::StandardOutput)
      UsageError(Option + " and " + Other->Option + " both write to standard output (-); one may");
    UsageError(Option + " and " + Other->Option + " name the same file " + Path);
  }
  // The output is added before anything else can fail, so the destructor cleans up after a failure
  // later in Claim.
  TOutput& Added = *Outputs.emplace_back(std::move(Output));
  if (Target.Kind == TOutputKind::StandardOutput) return;

  // The folder is held from here on: whatever is renamed meanwhile, the
  // output is written into the folder it was claimed in.
  Added.Folder = open(FolderOf(Target.Final).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Added.Folder < 0) CannotWrite(Path, std::strerror(errno));
  Added.Name = BaseOf(Target.Final);
  if (Target.Kind != TOutputKind::File) return;
  const int File = MakeTemporaryFileAt(Added.Folder, "." + Added.Name + ".grelt-", Added.Temporary, Added.Slot);
  if (File < 0) {
    // Cleared so the destructor has no temporary name to unlink.
    Added.Temporary.clear();
    CannotWrite(Path, std::strerror(errno));
  }
  // The temporary takes the permission bits the final file will have.
  fchmod(File, Target.Exists ? Target.Mode : NewFileMode());
  Added.Stream = fdopen(File, "wb");
  if (Added.Stream == nullptr) {
    const int Error = errno;
    close(File);
    CannotWrite(Path, std::strerror(Error));
  }
}

TOutputSet::TOutput& TOutputSet::Find(const std::string& Path) {
  for (const auto& Output : Outputs)
    if (Output->Path == Path) return *Output;
  RuntimeError("output " + Path + " was never claimed");
}

void TOutputSet::Set(const std::string& Path, TOutputWriter Writer) { Find(Path).Writer = std::move(Writer); }

bool TOutputSet::UsesStandardOutput() const {
  const std::string Own = StandardOutputKey();
  for (const auto& Output : Outputs)
    if (Output->ToStandardOutput(Own)) return true;
  return false;
}

std::vector<TWrittenOutput> TOutputSet::Written() const {
  std::vector<TWrittenOutput> List;
  for (const auto& Output : Outputs) List.push_back({Output->Option, Output->Path});
  return List;
}

void TOutputSet::Commit() {
  const std::string Own = StandardOutputKey();
  for (const auto& Output : Outputs)
    if (Output->Target.Kind == TOutputKind::File) WriteStream(Output->Writer, Output->Path, false, Output->Stream, true);
  for (const auto& Output : Outputs) {
    if (Output->Target.Kind == TOutputKind::StandardOutput) {
      std::FILE* Stream = stdout;
      WriteStream(Output->Writer, Output->Path, true, Stream, false);
    }
    if (Output->Target.Kind != TOutputKind::Stream) continue;
    // No O_CREAT: the device or FIFO must still be there, and nothing else.
    const int File = openat(Output->Folder, Output->Name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (File < 0) CannotWrite(Output->Path, std::strerror(errno));
    struct stat Info;
    if (fstat(File, &Info) != 0 || !(S_ISCHR(Info.st_mode) || S_ISFIFO(Info.st_mode))) {
      close(File);
      CannotWrite(Output->Path, "no longer a character device or FIFO");
    }
    Output->Stream = fdopen(File, "wb");
    if (Output->Stream == nullptr) {
      const int Error = errno;
      close(File);
      CannotWrite(Output->Path, std::strerror(Error));
    }
    // Streams are written in the order claimed; once written, a stream is not undone by a later
    // failure.
    WriteStream(Output->Writer, Output->Path, Output->ToStandardOutput(Own), Output->Stream, true);
  }
  std::vector<TPlacement> Placements;
  for (const auto& Output : Outputs)
    if (Output->Target.Kind == TOutputKind::File)
      Placements.push_back({Output->Folder, Output->Temporary, Output->Name, Output->Path, Output->Slot});
  PlaceAll(Placements);
  // This keeps the destructor from unlinking placed files and gives ForgetTemporary -1 instead of
  // their slots.
  for (const auto& Output : Outputs) {
    Output->Placed = true;
    Output->Slot = -1;
  }
}
