// The C interface's promises besides the bits: every argument checked, with
// nothing written when one is refused; the settings refused, never clamped;
// the rules, shapes and meshes it hands out; the caller's floating-point
// controls; and calls from several threads at once and from a forked child.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "grelt_relief.h"
#include "shapes/uShapes.h"
#include "support/bits.h"
#include "support/odd_controls.h"

namespace {

// Every output slot starts at this value. Untouched compares against it exactly, so any write by a
// refused call shows up as a mismatch.
constexpr double Sentinel = -12345.5;

// A packed 33 x 17 sheet with room around it, and outputs filled with a
// sentinel, so that a refused call shows anything it wrote.
struct Call {
  // 33 x 17 gives Count = 561 points, or 1683 doubles for each xyz array.
  static constexpr int NumU = 33, NumV = 17, Count = NumU * NumV;
  // The 64 doubles past the packed grid are spare room. WritesNothingOutsideItsArrays checks that
  // the library leaves them alone. Points is zero-filled here and then filled by the constructor.
  std::vector<double> Points = std::vector<double>(3 * Count + 64);
  std::vector<double> Moved = std::vector<double>(3 * Count + 64, Sentinel);
  std::vector<double> Normals = std::vector<double>(3 * Count + 64, Sentinel);
  std::vector<double> Displacement = std::vector<double>(Count + 64, Sentinel);
  grelt_grid Grid;
  grelt_output Out;
  grelt_settings Settings;

  Call() {
    // The strides are in bytes: u rows are 17 * 24 = 408 bytes apart, v points are 24 bytes apart
    // and x, y, z are 8 bytes apart. That makes the layout packed [u][v][xyz], and the packed grid
    // and output below use the same layout.
    grelt_shape_points(GRELT_SHEET, NumU, NumV, Points.data(), NumV * 24, 24, 8);
    grelt_grid_packed(&Grid, GRELT_SHEET, NumU, NumV, Points.data());
    grelt_output_packed(&Out, NumU, NumV, Moved.data(), Normals.data(), Displacement.data());
    grelt_settings_defaults(&Settings);
    // A fixed seed makes every Call give the same relief. The bitwise comparisons between separate
    // Calls rely on this.
    Settings.seeded = 1;
    Settings.seed = 7;
  }
  // Returns the library's status unchanged. The refusal tests compare it against the expected
  // error.
  int Run(int Threads = 1) { return grelt_relief(&Grid, &Settings, Threads, &Out); }
  // Scans the spare tail as well as the grid part of all three output arrays.
  bool Untouched() const {
    for (const std::vector<double>* A : {&Moved, &Normals, &Displacement})
      for (double X : *A)
        if (X != Sentinel) return false;
    return true;
  }
};

// One row of the refusal table. Spoil breaks exactly one thing in an otherwise valid Call, and
// Status is the error the call must then return.
struct RefusalCase {
  const char* Name;
  std::function<void(Call&)> Spoil;
  int Status;
};

// Worked examples of the index arithmetic: PointNaN spoils 3 * (5 * 17 + 9) + 1 = 283, the y of
// point [5][9], and PointInfiniteLastRow spoils 3 * 560 = 1680, the x of the last point. A moved v
// stride of 8 bytes is shorter than the 24 bytes of one point, and a normals u stride of 24 equals
// the v stride. PTRDIFF_MAX / 4 times 32 rows cannot be addressed.
const RefusalCase Refusals[] = {
    {"NullGrid", [](Call& C) { C.Grid.points = nullptr; }, GRELT_ERROR_NULL_ARGUMENT},
    {"NullMoved", [](Call& C) { C.Out.moved = nullptr; }, GRELT_ERROR_NULL_ARGUMENT},
    {"KindAbove3", [](Call& C) { C.Grid.kind = 4; }, GRELT_ERROR_KIND},
    {"KindNegative", [](Call& C) { C.Grid.kind = -1; }, GRELT_ERROR_KIND},
    {"CountOne", [](Call& C) { C.Grid.nu = 1; }, GRELT_ERROR_GRID_SIZE},
    {"Count258", [](Call& C) { C.Grid.nv = 258; }, GRELT_ERROR_GRID_SIZE},
    {"HeightAbove", [](Call& C) { C.Settings.height = 129; }, GRELT_ERROR_HEIGHT},
    {"HeightBelow", [](Call& C) { C.Settings.height = -1; }, GRELT_ERROR_HEIGHT},
    {"OffsetBelow", [](Call& C) { C.Settings.offset = -129; }, GRELT_ERROR_OFFSET},
    {"ScaleZero", [](Call& C) { C.Settings.scale = 0; }, GRELT_ERROR_SCALE},
    {"ScaleAbove", [](Call& C) { C.Settings.scale = 21; }, GRELT_ERROR_SCALE},
    {"PersistenceNaN", [](Call& C) { C.Settings.persistence = std::nan(""); }, GRELT_ERROR_PERSISTENCE},
    {"PersistenceInfinite", [](Call& C) { C.Settings.persistence = INFINITY; }, GRELT_ERROR_PERSISTENCE},
    {"PersistenceBelow", [](Call& C) { C.Settings.persistence = 0.0999; }, GRELT_ERROR_PERSISTENCE},
    {"PersistenceAbove", [](Call& C) { C.Settings.persistence = 0.9001; }, GRELT_ERROR_PERSISTENCE},
    {"SeededTwo", [](Call& C) { C.Settings.seeded = 2; }, GRELT_ERROR_SEEDED},
    {"SeamlessTwo", [](Call& C) { C.Settings.seamless = 2; }, GRELT_ERROR_SEAMLESS},
    {"ThreadsNegative", [](Call&) {}, GRELT_ERROR_THREADS},
    {"PointNaN", [](Call& C) { C.Points[3 * (5 * C.NumV + 9) + 1] = std::nan(""); }, GRELT_ERROR_POINT_NOT_FINITE},
    {"PointInfiniteLastRow", [](Call& C) { C.Points[3 * (C.Count - 1)] = -INFINITY; }, GRELT_ERROR_POINT_NOT_FINITE},
    {"MovedElementsOverlap", [](Call& C) { C.Out.moved_stride_v = 8; }, GRELT_ERROR_STRIDE},
    {"NormalsRowsOverlap", [](Call& C) { C.Out.normals_stride_u = 24; }, GRELT_ERROR_STRIDE},
    {"BeyondTheAddressSpace", [](Call& C) { C.Grid.points_stride_u = PTRDIFF_MAX / 4; }, GRELT_ERROR_STRIDE},
    {"MovedShiftedOverPoints", [](Call& C) { C.Out.moved = C.Points.data() + 1; }, GRELT_ERROR_OVERLAP},
    {"MovedOverPointsOtherStrides", [](Call& C) { C.Out.moved = C.Points.data(), C.Out.moved_stride_u = -C.Out.moved_stride_u; },
     GRELT_ERROR_OVERLAP},
    {"NormalsOverMoved", [](Call& C) { C.Out.normals = C.Moved.data() + 3; }, GRELT_ERROR_OVERLAP},
    {"DisplacementOverFlags",
     [](Call& C) {
       // Points the byte flags at the start of the displacement array, which the call would write.
       C.Grid.enabled = reinterpret_cast<const std::uint8_t*>(C.Displacement.data());
       // With byte strides 17 and 1, the 33 x 17 flags cover the first 561 bytes of that array, so
       // they overlap an output.
       C.Grid.enabled_stride_u = C.NumV, C.Grid.enabled_stride_v = 1;
     },
     GRELT_ERROR_OVERLAP},
};

// Parameterised over the Refusals table. Each row becomes its own test.
class Refused : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, WithItsStatusAndNothingWritten) {
  Call C;
  GetParam().Spoil(C);
  // ThreadsNegative is picked out by name because its Spoil does nothing; only the thread count
  // passed here breaks that call. The other rows run with 0.
  const int Threads = std::string(GetParam().Name) == "ThreadsNegative" ? -1 : 0;
  // The second Run only supplies the message on failure. Like the first, it must be refused and
  // write nothing.
  EXPECT_EQ(C.Run(Threads), GetParam().Status) << grelt_status_message(C.Run(Threads));
  EXPECT_TRUE(C.Untouched());
  // Every refusal status must have its own message, not the fallback text.
  EXPECT_STRNE(grelt_status_message(GetParam().Status), "unknown status");
}

// Tests are named after each row's Name, so the names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Table, Refused, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<RefusalCase>& Info) { return std::string(Info.param.Name); });

// Each of the three pointer arguments is made null in turn. The other two stay valid.
TEST(LibraryCall, NullSettingsAndOutputAreRefused) {
  Call C;
  EXPECT_EQ(grelt_relief(nullptr, &C.Settings, 1, &C.Out), GRELT_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(grelt_relief(&C.Grid, nullptr, 1, &C.Out), GRELT_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(grelt_relief(&C.Grid, &C.Settings, 1, nullptr), GRELT_ERROR_NULL_ARGUMENT);
  EXPECT_TRUE(C.Untouched());
}

// The output here starts at the input with identical strides. Compare MovedShiftedOverPoints,
// where the output is shifted by one double and the call is refused.
TEST(LibraryCall, InPlaceWithTheSameStridesIsTaken) {
  Call C, Separate;
  C.Out.moved = C.Points.data();
  ASSERT_EQ(C.Run(), GRELT_OK);
  ASSERT_EQ(Separate.Run(), GRELT_OK);
  // The in-place result must match, bit for bit, a call that wrote into a separate array.
  for (int I = 0; I < 3 * Call::Count; ++I) ASSERT_TRUE(SameBits(C.Points[I], Separate.Moved[I]));
}

// The call runs with 0 threads. Afterwards the spare entries past the moved and displacement
// arrays must still hold the sentinel.
TEST(LibraryCall, WritesNothingOutsideItsArrays) {
  Call C;
  ASSERT_EQ(C.Run(0), GRELT_OK);
  for (std::size_t I = 3 * Call::Count; I < C.Moved.size(); ++I) ASSERT_EQ(C.Moved[I], Sentinel);
  for (std::size_t I = Call::Count; I < C.Displacement.size(); ++I) ASSERT_EQ(C.Displacement[I], Sentinel);
}

// A and B share seed 7 but pass different thread counts (1 and 0). Their results must still match
// byte for byte.
TEST(LibraryCall, TheSameSeedGivesTheSameBitsAndNoSeedAFreshRelief) {
  Call A, B, C, D;
  ASSERT_EQ(A.Run(), GRELT_OK);
  ASSERT_EQ(B.Run(0), GRELT_OK);
  EXPECT_EQ(std::memcmp(A.Moved.data(), B.Moved.data(), 3 * Call::Count * sizeof(double)), 0);
  // With seeding off, two calls must differ somewhere. The height is also set to its maximum of
  // 128 (see the rules test) instead of the default 2.
  C.Settings.seeded = D.Settings.seeded = 0;
  C.Settings.height = D.Settings.height = 128;
  ASSERT_EQ(C.Run(), GRELT_OK);
  ASSERT_EQ(D.Run(), GRELT_OK);
  EXPECT_NE(std::memcmp(C.Moved.data(), D.Moved.data(), 3 * Call::Count * sizeof(double)), 0);
}

// Only built for x86 targets; elsewhere the body is empty and the test passes. The result under
// the altered controls must equal the plain run byte for byte.
TEST(LibraryCall, LeavesTheCallersFloatingPointControlsAsTheyWere) {
#if defined(__i386__) || defined(__x86_64__)
  Call Plain, Odd;
  ASSERT_EQ(Plain.Run(0), GRELT_OK);
  ASSERT_EQ(RunUnderOddControls([&] { return Odd.Run(0); }), GRELT_OK);
  EXPECT_EQ(std::memcmp(Plain.Moved.data(), Odd.Moved.data(), 3 * Call::Count * sizeof(double)), 0);
#endif
}

TEST(LibraryCall, CallsFromSeveralThreadsAtOnceGiveTheSameBits) {
  Call Alone;
  ASSERT_EQ(Alone.Run(), GRELT_OK);
  std::vector<Call> Calls(6);
  std::vector<std::thread> Threads;
  // Each status starts at -1 so that the first round always runs.
  std::vector<int> Statuses(Calls.size(), -1);
  for (std::size_t I = 0; I < Calls.size(); ++I)
    Threads.emplace_back([&, I] {
      // Each thread repeats its call, for at most 20 rounds, while the status is at most zero; a
      // positive status stops it early. I % 3 spreads the six calls over thread counts 0, 1 and 2.
      for (int Round = 0; Round < 20 && Statuses[I] <= 0; ++Round) Statuses[I] = Calls[I].Run(static_cast<int>(I % 3));
    });
  for (std::thread& T : Threads) T.join();
  for (std::size_t I = 0; I < Calls.size(); ++I) {
    ASSERT_EQ(Statuses[I], GRELT_OK);
    // Every thread's last result must equal the single-threaded run.
    EXPECT_EQ(std::memcmp(Alone.Moved.data(), Calls[I].Moved.data(), 3 * Call::Count * sizeof(double)), 0);
  }
}

// A child forked while another thread is inside a call calls again (on every
// core) and finishes.
TEST(LibraryCall, AChildForkedDuringACallCallsAgainAndFinishes) {
  // One call on the main thread before anything else, so the forks happen after the library has
  // already been used in this process.
  Call Warm;
  ASSERT_EQ(Warm.Run(0), GRELT_OK);
  // Busy sets Inside before each call. The main thread waits for it, so the first fork happens
  // after the loop has begun calling.
  std::atomic<bool> Stop{false}, Inside{false};
  std::thread Busy([&] {
    Call Loop;
    while (!Stop) {
      Inside = true;
      Loop.Run(0);
    }
  });
  while (!Inside) std::this_thread::yield();
  int Finished = 0;
  constexpr int Children = 10;
  for (int Child = 0; Child < Children; ++Child) {
    const pid_t Pid = fork();
    if (Pid == 0) {
      alarm(20);  // a child that hangs is killed and counted as failed
      Call C;
      // _exit ends the child without running atexit handlers or flushing the parent's copied
      // stdio, so gtest's teardown runs only in the parent. The child succeeds only if both the
      // 0-thread and the 2-thread call return GRELT_OK.
      _exit(C.Run(0) == GRELT_OK && C.Run(2) == GRELT_OK ? 0 : 1);
    }
    int Status = 0;
    // A child counts only if it exited normally with status 0. A child killed by the alarm is
    // signalled, not exited, and a failed fork (Pid < 0) is skipped; neither is counted.
    if (Pid > 0 && waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0) ++Finished;
  }
  // Stop is set only after every child has been reaped. Busy may finish one more call before it
  // sees the flag.
  Stop = true;
  Busy.join();
  EXPECT_EQ(Finished, Children);
}

TEST(LibrarySettings, DefaultsAreThePluginsAndPassTheirCheck) {
  grelt_settings S;
  // Filling every byte with 0xAB means each field checked below must have been written by the
  // defaults call.
  std::memset(&S, 0xAB, sizeof S);
  grelt_settings_defaults(&S);
  EXPECT_EQ(S.height, 2);
  EXPECT_EQ(S.offset, 0);
  EXPECT_EQ(S.scale, 2);
  EXPECT_EQ(S.seamless, 0);
  EXPECT_EQ(S.seeded, 0);
  // Compared with the double of the single 0.65f, which is about 0.64999998, not with 0.65.
  EXPECT_EQ(S.persistence, static_cast<double>(0.65f));
  EXPECT_EQ(grelt_settings_check(&S), GRELT_OK);
  // As doubles, 0.1f is about 0.1000000015 and 0.9f is about 0.8999999762. Both lie strictly
  // inside 0.1 to 0.9, unlike the 0.0999 and 0.9001 of the refusal table.
  S.persistence = static_cast<double>(0.1f);  // the singles nearest the bounds are in range
  EXPECT_EQ(grelt_settings_check(&S), GRELT_OK);
  S.persistence = static_cast<double>(0.9f);
  EXPECT_EQ(grelt_settings_check(&S), GRELT_OK);
  EXPECT_EQ(grelt_settings_check(nullptr), GRELT_ERROR_NULL_ARGUMENT);
}

TEST(LibraryRules, AreTheFrontEndsRanges) {
  grelt_rules R;
  grelt_rules_get(&R);
  EXPECT_EQ(R.grid_min, 2);
  EXPECT_EQ(R.grid_max, 257);
  EXPECT_EQ(R.height_max, 128);
  EXPECT_EQ(R.offset_min, -128);
  EXPECT_EQ(R.scale_max, 20);
  // The range covers both a signed and an unsigned 32-bit seed: -2^31 up to 2^32 - 1.
  EXPECT_EQ(R.seed_min, -2147483648LL);
  EXPECT_EQ(R.seed_max, 4294967295LL);
  EXPECT_EQ(R.start_height, 24);
  EXPECT_EQ(R.persistence_min, static_cast<double>(0.1f));
  EXPECT_EQ(std::string(grelt_version()), std::to_string(GRELT_VERSION_MAJOR) + "." +
                                              std::to_string(GRELT_VERSION_MINOR) + "." +
                                              std::to_string(GRELT_VERSION_PATCH));
}

TEST(LibraryShapes, TwinsAreCopiesAndSmallSizesAreRefused) {
  for (int Kind = 0; Kind < 4; ++Kind) {
    grelt_shape_info Info;
    ASSERT_EQ(grelt_shape_info_get(Kind, &Info), GRELT_OK);
    EXPECT_EQ(std::string(Info.name), Shapes[Kind].Name);
    // Sizes a few steps above each kind's minimum, so twins along the seams exist.
    const int NumU = Info.min_nu + 3, NumV = Info.min_nv + 2;
    std::vector<double> P(3 * NumU * NumV);
    ASSERT_EQ(grelt_shape_points(Kind, NumU, NumV, P.data(), NumV * 24, 24, 8), GRELT_OK);
    std::vector<std::int32_t> From(2 * NumU * NumV);
    ASSERT_EQ(grelt_seam_originals(Kind, NumU, NumV, From.data()), GRELT_OK);
    for (int I = 0; I < NumU * NumV; ++I) {
      // Original (u, v) from the seam table, flattened to the packed index u * NumV + v. A point
      // that is its own original compares with itself.
      const int J = From[2 * I] * NumV + From[2 * I + 1];
      EXPECT_EQ(std::memcmp(&P[3 * I], &P[3 * J], 24), 0) << Info.name << " point " << I;
    }
    // One below the minimum u count. If min_nu is 2, nu becomes 1, which is under the grid minimum
    // of 2, so that check's error is expected instead of the shape's.
    EXPECT_EQ(grelt_shape_points(Kind, Info.min_nu - 1, Info.min_nv, P.data(), NumV * 24, 24, 8),
              Info.min_nu > 2 ? GRELT_ERROR_SHAPE_SIZE : GRELT_ERROR_GRID_SIZE);
  }
  // Kind 4 with a null pointer must report the null argument, not the bad kind.
  EXPECT_EQ(grelt_shape_info_get(4, nullptr), GRELT_ERROR_NULL_ARGUMENT);
  grelt_shape_info Info;
  EXPECT_EQ(grelt_shape_info_get(4, &Info), GRELT_ERROR_KIND);
}

// Each kind's mesh: every vertex is one grid point's own, every twin maps to
// its original's vertex, every face corner and edge names a vertex, each
// edge is met once per face side, and a closed kind's mesh has no border.
TEST(LibraryMesh, WeldsTwinsAndClosesClosedKinds) {
  // A fixed 9 x 6 grid for each kind. Every array is sized from the counts the library reports
  // first.
  for (int Kind = 0; Kind < 4; ++Kind) {
    const int NumU = 9, NumV = 6;
    grelt_mesh_counts N;
    ASSERT_EQ(grelt_mesh_counts_get(Kind, NumU, NumV, &N), GRELT_OK);
    std::vector<std::int32_t> VU(N.vertices), VV(N.vertices), Of(NumU * NumV), Start(N.faces), Size(N.faces),
        Corner(N.corners), Edges(2 * N.edges), CornerEdge(N.corners), Triangles(3 * N.triangles);
    std::vector<float> Uv(2 * N.corners);
    // Aggregate initialisation, so the pointer order must follow the field order of
    // grelt_mesh_arrays.
    const grelt_mesh_arrays A{VU.data(), VV.data(), Of.data(), Start.data(), Size.data(), Corner.data(),
                              Uv.data(), Edges.data(), CornerEdge.data(), Triangles.data()};
    ASSERT_EQ(grelt_mesh_topology(Kind, NumU, NumV, &A), GRELT_OK);
    std::vector<std::int32_t> From(2 * NumU * NumV);
    grelt_seam_originals(Kind, NumU, NumV, From.data());
    // Welding: a twin's vertex must equal the vertex of its original.
    for (int I = 0; I < NumU * NumV; ++I) EXPECT_EQ(Of[I], Of[From[2 * I] * NumV + From[2 * I + 1]]);
    // Each vertex's own grid point must map back to that same vertex.
    for (int Vertex = 0; Vertex < N.vertices; ++Vertex) EXPECT_EQ(Of[VU[Vertex] * NumV + VV[Vertex]], Vertex);
    std::vector<int> SidesPerEdge(N.edges, 0);
    int Triangulated = 0;
    for (int F = 0; F < N.faces; ++F) {
      // A face of Size n fans into n - 2 triangles; for example, a quad gives 2. The sum must
      // match the reported triangle count.
      Triangulated += Size[F] - 2;
      for (int K = 0; K < Size[F]; ++K) {
        // Next wraps around: for the last corner it is the face's first corner.
        const int C = Start[F] + K, Next = Start[F] + (K + 1) % Size[F];
        const int E = CornerEdge[C];
        ASSERT_GE(E, 0);
        ++SidesPerEdge[E];
        // Compared as sets, so the order of an edge's two ends does not matter.
        const std::set<int> Ends{Edges[2 * E], Edges[2 * E + 1]}, Side{Corner[C], Corner[Next]};
        EXPECT_EQ(Ends, Side) << "kind " << Kind << " face " << F << " corner " << K;
        EXPECT_TRUE(Uv[2 * C] >= 0 && Uv[2 * C] <= 1 && Uv[2 * C + 1] >= 0 && Uv[2 * C + 1] <= 1);
      }
    }
    EXPECT_EQ(Triangulated, N.triangles);
    const bool Closed = Kind == GRELT_SPHERE || Kind == GRELT_TORUS;
    // On a closed kind, every edge must be met by exactly two face sides. On an open kind the
    // nested conditional accepts 1 and otherwise demands 2, so a count of 3 fails.
    for (int E = 0; E < N.edges; ++E) EXPECT_EQ(SidesPerEdge[E], Closed ? 2 : SidesPerEdge[E] == 1 ? 1 : 2);
    // Only the sphere reports a south pole, at vertex 0. Every other kind reports -1.
    EXPECT_EQ(N.south_pole, Kind == GRELT_SPHERE ? 0 : -1);
  }
}

}  // namespace
