// Writing one output's content to an open stream, and telling a reader that
// went away from a failed write.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Writes an output's content; errors show in the stream's error flag.
using TOutputWriter = std::function<void(std::FILE*)>;

// Whether a write to Descriptor failed because its reader went away: Error
// is EPIPE, or Descriptor is a pipe no one reads any more.
bool ReaderGone(int Descriptor, int Error);

// Where standard output goes, when that is a stream (/dev/stdout, a FIFO
// that is also the standard output): its identity as FileIdentity gives it,
// else nothing.
std::string StandardOutputKey();

// Runs Writer on Stream and flushes; Close closes the stream too, and Stream
// is null once it is closed, whatever happened. A runtime HostError naming
// Path when any of it fails; when the stream is standard output
// (ToStandardOutput) and its reader has gone, QuietBrokenPipe instead.
void WriteStream(const TOutputWriter& Writer, const std::string& Path, bool ToStandardOutput, std::FILE*& Stream,
                 bool Close);
