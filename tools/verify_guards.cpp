// Runs the guarded kernels against the x87 on every SIMD road this CPU
// offers: grelt_verify_guards [cases per kernel and road, default 10^9]
// [threads, default 4] [kernel, default all]. Prints one line per kernel and
// road; exits 1 on any mismatch.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "guard_verifier.h"

int main(int Argc, char** Argv) {
  using namespace guard_verifier;
  // strtoull gives 0 for text that is not a number, and the check below rejects 0.
  const std::uint64_t Cases = Argc > 1 ? std::strtoull(Argv[1], nullptr, 10) : 1000000000ull;
  const int Threads = Argc > 2 ? std::atoi(Argv[2]) : 4;
  // This starts true when no kernel is named, and the || then short-circuits, so Argv[3] is read
  // only when Argc > 3.
  bool KnownKernel = Argc <= 3;
  for (TKernel Kernel : AllKernels) KnownKernel = KnownKernel || std::string(Argv[3]) == KernelName(Kernel);
  // Usage errors exit 2, so they stay apart from the exit 1 that means a mismatch.
  if (Cases == 0 || Threads < 1 || !KnownKernel) {
    std::fprintf(stderr, "usage: grelt_verify_guards [cases] [threads] [kernel: normalize, cell or vertex-sum]\n");
    return 2;
  }
  bool AllSame = true;
  for (TRoad Road : AllRoads) {
    // The x87 road is the reference the others are compared with, so it is not run against itself.
    if (Road == TRoad::X87) continue;
    if (!RoadAvailable(Road)) {
      std::printf("%-7s skipped: this CPU lacks it\n", RoadName(Road));
      continue;
    }
    for (TKernel Kernel : AllKernels) {
      if (Argc > 3 && std::string(Argv[3]) != KernelName(Kernel)) continue;
      std::vector<TResult> Parts(Threads);
      std::vector<std::thread> Workers;
      for (int t = 0; t < Threads; ++t)
        Workers.emplace_back([&, t] {
          // Thread 0 also takes the remainder, so 10 cases on 4 threads gives 4, 2, 2 and 2.
          // Within one kernel each worker gets its own seed.
          Parts[t] = Verify(Kernel, Road, Cases / Threads + (t == 0 ? Cases % Threads : 0),
                            0x5eed0000ull + 7919ull * static_cast<std::uint64_t>(Kernel) + 104729ull * t);
        });
      for (auto& W : Workers) W.join();
      TResult Sum;
      for (const TResult& P : Parts) {
        Sum.Cases += P.Cases;
        Sum.Mismatches += P.Mismatches;
        Sum.OnX87 += P.OnX87;
        // This keeps the first mismatch of the lowest-numbered thread that found one.
        if (Sum.FirstMismatch.empty()) Sum.FirstMismatch = P.FirstMismatch;
      }
      // Verify counts whole batches, so Sum.Cases can exceed the requested Cases, and the
      // percentage is taken over the counted cases.
      std::printf("%-7s %-10s %llu cases, %llu mismatches, %.3f %% on the x87%s%s\n", RoadName(Road),
                  KernelName(Kernel), static_cast<unsigned long long>(Sum.Cases),
                  static_cast<unsigned long long>(Sum.Mismatches), 100.0 * Sum.OnX87 / Sum.Cases,
                  Sum.Mismatches ? ", first: " : "", Sum.FirstMismatch.c_str());
      // The flush makes each line appear as soon as its kernel and road finish, which matters on
      // long runs.
      std::fflush(stdout);
      AllSame = AllSame && Sum.Mismatches == 0;
    }
  }
  return AllSame ? 0 : 1;
}
