// The bytes of the answers the calls' jobs have made and their clients
// have not yet read, all connections together. A client that reads slowly,
// or not at all, holds its answer until the write's deadline; this count
// keeps many such clients from holding more than a bound between them: a
// job asked while it is reached is refused at once (503), and so is one
// that comes to its turn then.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class TAnswerBytes {
 public:
  // OnRelease runs, on whichever thread lets the last copy of a held body
  // go, once that body is no longer counted; it must outlive every body held.
  TAnswerBytes(std::size_t Limit, std::function<void()> OnRelease);

  // Whether the answers held reach the limit.
  bool Full() const { return Bytes >= Limit; }
  std::size_t Held() const { return Bytes; }

  // Body, counted until the last copy of what this returns is let go.
  std::shared_ptr<const std::string> Hold(std::shared_ptr<const std::string> Body);

  const std::size_t Limit;

 private:
  std::atomic<std::size_t> Bytes = 0;
  const std::function<void()> OnRelease;
};
