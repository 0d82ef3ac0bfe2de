// grelt apply: the four shapes written as OBJ, PLY, PNG and raw record, read
// back; seams, orientation, seeds, flags and settings as they reach the
// plug-in.
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "cli_files.h"

namespace cli {
namespace {

// This is the exact byte length of a raw record; saved records must have it, and TubeRecord builds
// one of this length.
constexpr std::size_t RecordSize = 3302882;

struct TShapeCase {
  const char* Shape;
  const char* Size;
  std::uint8_t Kind;
  int NumU, NumV;
  // Example: on the 17x9 torus both seam twins weld, giving 16 x 8 = 128 vertices and two
  // triangles per cell, 256 faces. The 9x7 sheet welds nothing, giving 63 vertices and 96 faces.
  std::size_t Vertices;  // after welding seams and poles
  std::size_t Faces;
  // The sheet's rim has 2 x (8 + 6) = 28 edges, and each open end ring of the tube has 16.
  int Boundary;          // open edges: none on a closed shape
};

// Sphere: U-1 points on each inner ring plus two poles, fans at the poles.
const TShapeCase ShapeCases[] = {
    {"sphere", "17x9", 0, 17, 9, 16 * 7 + 2, 2 * 16 * 8 - 2 * 16, 0},
    {"torus", "17x9", 1, 17, 9, 16 * 8, 2 * 16 * 8, 0},
    {"sheet", "9x7", 2, 9, 7, 9 * 7, 2 * 8 * 6, 2 * (8 + 6)},
    {"tube", "17x9", 3, 17, 9, 16 * 9, 2 * 16 * 8, 2 * 16},
};

// The outward direction of each base shape at a point near it.
TVec3 Outward(const std::string& Shape, TVec3 P) {
  // The results are not normalized; callers use only the sign of a dot product or divide by the
  // length themselves.
  if (Shape == "sphere") return P;
  if (Shape == "sheet") return {0, 0, 1};
  // Ring is the distance from the z axis, and only the tube and torus branches use it.
  const double Ring = std::hypot(P.x, P.y);
  if (Shape == "tube") return {P.x, P.y, 0};
  // (P.x/Ring, P.y/Ring, 0) is the nearest point on the core circle. Example: (1.4, 0, 0) on the
  // outer equator gives (0.4, 0, 0).
  return {P.x - P.x / Ring, P.y - P.y / Ring, P.z};  // torus: away from the core circle of radius 1
}

double Dot(TVec3 A, TVec3 B) { return A.x * B.x + A.y * B.y + A.z * B.z; }
TVec3 Minus(TVec3 A, TVec3 B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }
// This is the right-handed cross product, so (B-A) x (C-A) points to the side from which A, B, C
// run counterclockwise.
TVec3 Cross(TVec3 A, TVec3 B) {
  return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}

struct TMoves {
  // -1 marks a summary line that was not found, so Movable > 0 fails instead of passing on stale
  // values.
  int Moved = -1, Movable = -1;
};

// sscanf reads from the first "moved " onward; any count it cannot parse keeps its -1.
TMoves ParseMoves(const std::string& Out) {
  TMoves Moves;
  const std::size_t At = Out.find("moved ");
  if (At != std::string::npos)
    std::sscanf(Out.c_str() + At, "moved %d of %d movable points", &Moves.Moved, &Moves.Movable);
  return Moves;
}

// PrintTo lets gtest name a failing case by its shape instead of dumping the struct's bytes.
void PrintTo(const TShapeCase& Case, std::ostream* Out) { *Out << Case.Shape; }

class ApplyTest : public Tool, public ::testing::WithParamInterface<TShapeCase> {};

TEST_P(ApplyTest, WritesEveryOutputReadableAndClosedWhereTheShapeIs) {
  const TShapeCase& Case = GetParam();
  const std::string Obj = Dir / "out.obj", Ply = Dir / "out.ply", Png = Dir / "out.png", Rec = Dir / "out.rec";
  // One run writes all four outputs from the same grid, so their counts must agree with one
  // another.
  const TRun Result = Run({"apply", Case.Shape, "--size", Case.Size, "--seed", "11", "--obj", Obj, "--ply",
                           Ply, "--png", Png, "--save-record", Rec});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;

  // ParseObj brings the default +Y up file back to +Z up, so Outward applies in the tool's own
  // frame.
  const TObj Mesh = ParseObj(ReadFile(Obj));
  EXPECT_EQ(Mesh.Positions.size(), Case.Vertices);
  EXPECT_EQ(Mesh.Normals.size(), Case.Vertices);
  EXPECT_EQ(Mesh.Faces.size(), Case.Faces);
  // A closed shape has no edge with a single face, and no edge is shared by more than two faces. A
  // directed edge used twice means two neighbours are wound against each other.
  const TEdges Edges = CountEdges(Mesh.Faces);
  EXPECT_EQ(Edges.Boundary, Case.Boundary);
  EXPECT_EQ(Edges.NonManifold, 0);
  EXPECT_EQ(Edges.Misoriented, 0);

  // Faces wind, and vertex normals point, away from the inside.
  int Inward = 0;
  for (const auto& F : Mesh.Faces) {
    const TVec3 A = Mesh.Positions[F[0]], B = Mesh.Positions[F[1]], C = Mesh.Positions[F[2]];
    const TVec3 Centre{(A.x + B.x + C.x) / 3, (A.y + B.y + C.y) / 3, (A.z + B.z + C.z) / 3};
    // A face counts as inward when its normal has a non-positive dot with the outward direction at
    // its centroid; that includes a zero-area face.
    Inward += Dot(Cross(Minus(B, A), Minus(C, A)), Outward(Case.Shape, Centre)) <= 0;
  }
  // Each vertex normal is checked the same way at its own position.
  for (std::size_t I = 0; I < Mesh.Positions.size(); ++I)
    Inward += Dot(Mesh.Normals[I], Outward(Case.Shape, Mesh.Positions[I])) <= 0;
  EXPECT_EQ(Inward, 0);

  const std::string PlyBytes = ReadFile(Ply);
  const TPlyHeader Header = ParsePlyHeader(PlyBytes);
  EXPECT_EQ(Header.Vertices, static_cast<long>(Case.Vertices));
  EXPECT_EQ(Header.Faces, static_cast<long>(Case.Faces));
  // The body after the header is 35 bytes (8 x 4 + 3) per vertex and 13 (1 + 3 x 4) per face.
  // Example: the torus gives 128 x 35 + 256 x 13 = 7808 bytes.
  EXPECT_EQ(PlyBytes.size(), Header.HeaderBytes + Case.Vertices * (8 * 4 + 3) + Case.Faces * (1 + 3 * 4));

  const TPngSize Picture = ParsePngHeader(ReadFile(Png));
  EXPECT_TRUE(Picture.Valid);
  // The picture is 512 x 512 whatever the grid size.
  EXPECT_EQ(Picture.Width, 512u);
  EXPECT_EQ(Picture.Height, 512u);

  const std::string Record = ReadFile(Rec);
  // The kind is byte 0, and the int32 sizes are at bytes 4 and 8; memcpy reads them without
  // relying on alignment.
  ASSERT_EQ(Record.size(), RecordSize);
  EXPECT_EQ(static_cast<std::uint8_t>(Record[0]), Case.Kind);
  std::int32_t NumU, NumV;
  std::memcpy(&NumU, &Record[4], 4);
  std::memcpy(&NumV, &Record[8], 4);
  EXPECT_EQ(NumU, Case.NumU);
  EXPECT_EQ(NumV, Case.NumV);

  const TMoves Moves = ParseMoves(Result.Out);
  EXPECT_GT(Moves.Movable, 0);
  EXPECT_LE(Moves.Moved, Moves.Movable);
}

// A positive offset with no height moves every point outward by
// offset / 128: the grids are laid out so that U x V points outside.
TEST_P(ApplyTest, PositiveOffsetPushesEveryPointOutward) {
  // Example: an offset of 64 moves each point 64 / 128 = 0.5 along its outward normal.
  const TShapeCase& Case = GetParam();
  const std::string Still = Dir / "still.obj", Grown = Dir / "grown.obj";
  ASSERT_EQ(Run({"apply", Case.Shape, "--size", Case.Size, "--height", "0", "--offset", "0", "--obj", Still})
                .ExitCode, 0);
  const TRun Result =
      Run({"apply", Case.Shape, "--size", Case.Size, "--height", "0", "--offset", "64", "--obj", Grown});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const TObj Before = ParseObj(ReadFile(Still)), After = ParseObj(ReadFile(Grown));
  ASSERT_EQ(Before.Positions.size(), After.Positions.size());
  for (std::size_t I = 0; I < Before.Positions.size(); ++I) {
    const TVec3 Step = Minus(After.Positions[I], Before.Positions[I]);
    const TVec3 Out = Outward(Case.Shape, Before.Positions[I]);
    EXPECT_NEAR(std::sqrt(Dot(Step, Step)), 0.5, 1e-12) << I;
    // The part of the step along the unit outward direction must exceed 0.45 of the 0.5 step: cos
    // > 0.9, within about 25.8 degrees of outward.
    EXPECT_GT(Dot(Step, Out) / std::sqrt(Dot(Out, Out)), 0.45) << I;
  }
  // Growing the shape must not open its seams or poles: the boundary count stays the base shape's.
  EXPECT_EQ(CountEdges(After.Faces).Boundary, Case.Boundary);
  const TMoves Moves = ParseMoves(Result.Out);
  // With no height, every movable point moves.
  EXPECT_EQ(Moves.Moved, Moves.Movable);
}

// The lambda names each instance after its shape, as in Shapes/ApplyTest.X/torus.
INSTANTIATE_TEST_SUITE_P(Shapes, ApplyTest, ::testing::ValuesIn(ShapeCases),
                         [](const auto& Info) { return std::string(Info.param.Shape); });

using ApplyRunTest = Tool;

TEST_F(ApplyRunTest, SameSeedSameResultOtherSeedOtherResult) {
  const auto Apply = [&](const char* Seed, const std::string& Name) {
    const TRun Result = Run({"apply", "torus", "--seed", Seed, "--obj", Dir / (Name + ".obj"),
                             "--save-record", Dir / (Name + ".rec")});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  };
  Apply("42", "a");
  Apply("42", "b");
  Apply("43", "c");
  // The same seed must give identical OBJ and record bytes, and seed 43 must give a different
  // record.
  EXPECT_EQ(ReadFile(Dir / "a.obj"), ReadFile(Dir / "b.obj"));
  EXPECT_EQ(ReadFile(Dir / "a.rec"), ReadFile(Dir / "b.rec"));
  EXPECT_NE(ReadFile(Dir / "a.rec"), ReadFile(Dir / "c.rec"));
}

// Without --seed the tool draws one, hands it to the plug-in and prints it:
// the same run with that seed gives the same record byte for byte.
TEST_F(ApplyRunTest, DrawnSeedIsShownAndRepeatsTheRelief) {
  // The two numbers in "seed N (drawn; --seed N repeats it)" must agree, and N is returned as text
  // for a later --seed.
  const auto Drawn = [&](const std::string& Name) {
    const TRun Result = Run({"apply", "sphere", "--size", "33x17", "--save-record", Dir / Name});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    unsigned long Seed = 0, Again = 0;
    const std::size_t At = Result.Out.find("seed ");
    EXPECT_NE(At, std::string::npos) << Result.Out;
    EXPECT_EQ(std::sscanf(Result.Out.c_str() + At, "seed %lu (drawn; --seed %lu repeats it)", &Seed, &Again), 2)
        << Result.Out;
    EXPECT_EQ(Seed, Again);
    return std::to_string(Seed);
  };
  const std::string First = Drawn("drawn.rec"), Second = Drawn("other.rec");
  EXPECT_NE(First, Second);  // two draws of 32 bits
  EXPECT_NE(ReadFile(Dir / "drawn.rec"), ReadFile(Dir / "other.rec"));
  const TRun Repeat = Run({"apply", "sphere", "--size", "33x17", "--seed", First, "--save-record", Dir / "again.rec"});
  ASSERT_EQ(Repeat.ExitCode, 0) << Repeat.Err;
  // With --seed given, the summary shows "seed N" followed directly by a newline, without the
  // drawn note.
  EXPECT_NE(Repeat.Out.find("seed " + First + "\n"), std::string::npos) << Repeat.Out;
  EXPECT_EQ(ReadFile(Dir / "again.rec"), ReadFile(Dir / "drawn.rec"));
}

// --seed takes every form a settings file takes, as the same 32 bits.
TEST_F(ApplyRunTest, SeedTakesTheSettingsFileForms) {
  const auto Record = [&](const std::string& Seed) {
    // A single size number makes a square grid: 9 gives 9 x 9.
    const TRun Result = Run({"apply", "sheet", "--size", "9", "--seed", Seed, "--save-record", Dir / "s.rec"});
    EXPECT_EQ(Result.ExitCode, 0) << Seed << ": " << Result.Err;
    return ReadFile(Dir / "s.rec");
  };
  const std::string Sixteen = Record("16");
  // The $, 0x, 0X and x hex prefixes, a leading + and leading zeros all read as 16.
  for (const char* Same : {"$10", "0x10", "0X10", "x10", "+$0010"}) EXPECT_EQ(Record(Same), Sixteen) << Same;
  const std::string Top = Record("4294967295");
  // -1 and -$1 wrap to the same 32 bits as 4294967295.
  for (const char* Same : {"-1", "$FFFFFFFF", "0xffffffff", "-$1"}) EXPECT_EQ(Record(Same), Top) << Same;
  EXPECT_NE(Sixteen, Top);
}

// A relief that pulls a shape through its centre or axis is named; one that
// keeps clear of it, or a shape without one, is not.
struct TCollapseCase {
  const char* Name;
  std::vector<std::string> Arguments;
  const char* Warning;  // part of the one warning line, or "" for none
};

// Offsets move points offset / 128. The sphere's radius is 1, so -128 reaches the centre and -120
// (0.9375) stays clear. The tube's radius is 0.6, so -80 (0.625) passes its axis and -76 (0.59375)
// stays clear. The torus's tube radius is 0.4, so -52 (0.40625) passes its core circle.
const TCollapseCase CollapseCases[] = {
    {"SphereShrunkToAPoint", {"sphere", "--offset", "-128", "--height", "0"},
     "1225 of 1225 movable points reach or pass the sphere's centre (they move up to 1 toward it, from at least 1 "
     "away): the shape collapses or turns inside out there"},
    {"SpherePartly", {"sphere", "--offset", "-128", "--height", "30"}, "movable points reach or pass the sphere's centre"},
    {"SphereShrunkWhole", {"sphere", "--offset", "-120", "--height", "0"}, ""},
    {"TubePastItsAxis", {"tube", "--offset", "-80", "--height", "0"}, "1225 of 1225 movable points reach or pass the tube's axis"},
    {"TubeClear", {"tube", "--offset", "-76", "--height", "0"}, ""},
    {"TorusThroughItsCore", {"torus", "--offset", "-52", "--height", "0"}, "reach or pass the torus's core circle"},
    {"TorusThroughItsHole", {"torus", "--offset", "128", "--height", "0"}, "reach or pass the torus's axis, through its hole"},
    {"TorusClear", {"torus", "--offset", "70", "--height", "0"}, ""},
    {"SheetHasNoCentre", {"sheet", "--offset", "-128", "--height", "128"}, ""},
};

// Outward on the torus's inner equator, which is 1 - 0.4 = 0.6 from its axis, +128 moves 1 and
// crosses the axis, while +70 moves 0.546875 and does not. 1225 is 49 x 25, every grid point.
void PrintTo(const TCollapseCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CollapseTest : public Tool, public ::testing::WithParamInterface<TCollapseCase> {};

TEST_P(CollapseTest, NamedWhenItHappens) {
  const TCollapseCase& Case = GetParam();
  std::vector<std::string> Arguments = {"apply"};
  Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
  // Every case runs at 49x25 with seed 3, the size the counts in the expected text assume.
  for (const char* More : {"--size", "49x25", "--seed", "3"}) Arguments.push_back(More);
  const TRun Result = Run(Arguments);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  if (*Case.Warning == 0) {
    EXPECT_EQ(Result.Err, "");
    return;
  }
  // A case with a warning has exactly one stderr line, starting with the warning prefix and
  // holding the case's text, and the exit code is still 0.
  EXPECT_EQ(Result.Err.rfind("grelt: warning: ", 0), 0u) << Result.Err;
  EXPECT_NE(Result.Err.find(Case.Warning), std::string::npos) << Result.Err;
  EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CollapseTest, ::testing::ValuesIn(CollapseCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --seamless writes GreltSeamless=1 into the call's settings file: the same
// record as a hand-written file with that key, another one than without it.
TEST_F(ApplyRunTest, SeamlessWritesItsKey) {
  const auto Apply = [&](std::vector<std::string> Options, const std::string& Name) {
    std::vector<std::string> Arguments = {"apply", "tube", "--size", "33x17", "--save-record", Dir / (Name + ".rec")};
    Arguments.insert(Arguments.end(), Options.begin(), Options.end());
    const TRun Result = Run(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    return Result.Out;
  };
  // This file carries the same seed and the seamless key that --seamless should write.
  WriteFile(Dir / "seamless.ini", "[Setup]\nGreltSeed=9\nGreltSeamless=1\n");
  const std::string Out = Apply({"--seed", "9", "--seamless"}, "flag");
  Apply({"--settings", Dir / "seamless.ini"}, "file");
  Apply({"--seed", "9"}, "default");
  // The summary names both the seed and the seamless mode.
  EXPECT_NE(Out.find("seed 9, seamless"), std::string::npos) << Out;
  EXPECT_EQ(ReadFile(Dir / "flag.rec"), ReadFile(Dir / "file.rec"));
  EXPECT_NE(ReadFile(Dir / "flag.rec"), ReadFile(Dir / "default.rec"));
}

TEST_F(ApplyRunTest, LoadedRecordGoesThroughByteForByte) {
  // No height and no offset: the plug-in leaves every point where it is, so
  // the first record is the tool's sphere as built.
  ASSERT_EQ(Run({"apply", "sphere", "--size", "33x17", "--height", "0", "--offset", "0", "--save-record",
                 Dir / "first.rec"})
                .ExitCode, 0);
  // With only --record and no shape, the kind and size come from the loaded file.
  const TRun Result = Run({"apply", "--record", Dir / "first.rec", "--height", "0", "--offset", "0",
                           "--save-record", Dir / "second.rec", "--obj", Dir / "second.obj"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(ReadFile(Dir / "first.rec"), ReadFile(Dir / "second.rec"));
  EXPECT_NE(Result.Out.find("sphere 33 x 17"), std::string::npos) << Result.Out;
  // 2 x 32 x 16 - 2 x 32 = 960 faces: each of the 32 cells in the two pole rows gives one fan
  // triangle instead of two.
  EXPECT_EQ(ParseObj(ReadFile(Dir / "second.obj")).Faces.size(), 2u * 32 * 16 - 2 * 32);
}

// A tube record written by hand, 5 x 3, whose seam row does or does not lie
// exactly on the first row.
std::string TubeRecord(double SeamShift) {
  // The record starts all zero at full size, and kind 3 is the tube in the order sphere, torus,
  // sheet, tube.
  std::string Record(RecordSize, '\0');
  Record[0] = 3;
  const std::int32_t NumU = 5, NumV = 3;
  std::memcpy(&Record[4], &NumU, 4);
  std::memcpy(&Record[8], &NumV, 4);
  // Four points lie on the unit circle, and the fifth is U = 0's seam twin, moved SeamShift along
  // x.
  const double Ring[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1 + SeamShift, 0}};
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      // V = 0, 1, 2 puts the three rows at z = -1, 0 and 1.
      const double Point[3] = {Ring[U][0], Ring[U][1], V - 1.0};
      // Points of a row sit 24 bytes apart, the size of Point's three doubles, and rows sit 6168
      // bytes apart from byte 432.
      std::memcpy(&Record[432 + 6168 * U + 24 * V], Point, sizeof Point);
    }
  return Record;
}

TEST_F(ApplyRunTest, SeamTwinsAreWeldedOnlyWhereTheyCoincide) {
  for (const double Shift : {0.0, 1e-9}) {
    WriteFile(Dir / "tube.rec", TubeRecord(Shift));
    const TRun Result = Run({"apply", "--record", Dir / "tube.rec", "--obj", Dir / "tube.obj"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const TObj Mesh = ParseObj(ReadFile(Dir / "tube.obj"));
    // Welded there are 4 ring points x 3 rows = 12 positions; unwelded all 5 x 3 = 15 stay.
    EXPECT_EQ(Mesh.Positions.size(), Shift == 0.0 ? 12u : 15u);
    // Welded, only the two end rings of 4 edges are open. Unwelded, the seam's two sides add 2
    // edges each.
    EXPECT_EQ(CountEdges(Mesh.Faces).Boundary, Shift == 0.0 ? 2 * 4 : 2 * 4 + 2 * 2);
  }
}

TEST_F(ApplyRunTest, LockedAndDisabledPointsStayPut) {
  // Each flag takes a U range and a V range with inclusive a:b ends. --lock holds U 0 to 3 on
  // every V, and --disable holds U = 8 on V 2 to 5.
  const TRun Result = Run({"apply", "sheet", "--size", "9", "--lock", "0:3,0:8", "--disable", "8,2:5",
                           "--height", "0", "--offset", "64", "--obj", Dir / "flags.obj"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const TObj Mesh = ParseObj(ReadFile(Dir / "flags.obj"));
  ASSERT_EQ(Mesh.Positions.size(), 81u);
  for (int U = 0; U < 9; ++U)
    for (int V = 0; V < 9; ++V) {
      const bool Held = U <= 3 || (U == 8 && V >= 2 && V <= 5);
      // A sheet welds nothing, so vertex U x 9 + V is grid point (U, V). Free points rise 64 / 128
      // = 0.5, and held ones stay exactly at 0.
      EXPECT_EQ(Mesh.Positions[U * 9 + V].z, Held ? 0.0 : 0.5) << U << "," << V;
    }
  const TMoves Moves = ParseMoves(Result.Out);
  // 81 - 36 locked - 4 disabled = 41 movable points.
  EXPECT_EQ(Moves.Movable, 81 - 4 * 9 - 4);
  EXPECT_EQ(Moves.Moved, Moves.Movable);
}

TEST_F(ApplyRunTest, SettingsFileIsPassedAsItIs) {
  // The file has a lower-case section and keys, spaces around '=', a ';' line and hex $40 = 64.
  // With no height that gives radius 1 + 0.5 = 1.5 if the plug-in reads it as given.
  WriteFile(Dir / "mine.ini", "; by hand\n[setup]\ngreltheight = 0\nGreltOffset=$40\n");
  const TRun Result = Run({"apply", "sphere", "--size", "33x17", "--settings", Dir / "mine.ini", "--obj",
                           Dir / "s.obj"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  // The summary names the settings file it used.
  EXPECT_NE(Result.Out.find("mine.ini"), std::string::npos);
  for (const TVec3& P : ParseObj(ReadFile(Dir / "s.obj")).Positions)
    EXPECT_NEAR(std::sqrt(Dot(P, P)), 1.5, 2e-3);
}

// --persistence is written without a decimal separator, so the plug-in reads
// the same value whichever separator the user's locale has.
TEST_F(ApplyRunTest, PersistenceReadsTheSameUnderAnyLocale) {
  const auto Record = [&](const std::vector<std::string>& Extra, const std::vector<std::string>& Env,
                          const std::string& Name) {
    std::vector<std::string> Arguments = {"apply", "sheet", "--size", "33", "--seed", "9", "--save-record",
                                          Dir / Name};
    Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
    const TRun Result = Run(Arguments, Env);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    return ReadFile(Dir / Name);
  };
  // 0.3 changes the record, while 0.65 gives the bytes of the run without --persistence.
  const std::string Default = Record({}, {"LC_ALL=C"}, "default.rec");
  const std::string Stop = Record({"--persistence", "0.3"}, {"LC_ALL=C"}, "stop.rec");
  EXPECT_NE(Stop, Default);
  EXPECT_EQ(Record({"--persistence", "0.65"}, {"LC_ALL=C"}, "same.rec"), Default);

  // A comma-decimal locale is needed for the last check; it is skipped locally but fails under CI,
  // where it must be installed.
  locale_t Comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (Comma == static_cast<locale_t>(0)) {
    if (std::getenv("CI") != nullptr) FAIL() << "de_DE.UTF-8 is not installed";
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  freelocale(Comma);
  // Under a comma locale, 0.3 must still give the same bytes as under C.
  EXPECT_EQ(Record({"--persistence", "0.3"}, {"LC_ALL=de_DE.UTF-8"}, "comma.rec"), Stop);
}

// The number the summary reports is the number the plug-in reads, however
// many zeros it is written with; one that cannot be written so is refused.
TEST_F(ApplyRunTest, PersistenceWithManyPlacesIsWrittenAsTheSameNumber) {
  const auto Record = [&](const std::string& Persistence, const std::string& Name) {
    const TRun Result = Run({"apply", "sheet", "--size", "17", "--seed", "9", "--persistence", Persistence,
                             "--save-record", Dir / Name});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err.substr(0, 200);
    // The summary repeats the persistence exactly as typed, all its digits included.
    EXPECT_NE(Result.Out.find("persistence " + Persistence), std::string::npos);
    return ReadFile(Dir / Name);
  };
  const std::string Half = Record("0.5", "half.rec");
  EXPECT_NE(Half, Record("0.65", "default.rec"));
  // Trailing and leading zeros of 20, 600 and 6000 digits must still read as exactly 0.5.
  for (const std::size_t Zeros : {20u, 600u, 6000u}) {
    SCOPED_TRACE(Zeros);
    EXPECT_EQ(Record("0.5" + std::string(Zeros, '0'), "zeros.rec"), Half);
    EXPECT_EQ(Record(std::string(Zeros, '0') + "0.5", "lead.rec"), Half);
  }
  // 5 followed by 300 zeros, times 10^-301, is 0.5.
  EXPECT_EQ(Record(std::string("5").append(300, '0').append("e-301"), "exponent.rec"), Half);
  // The final 1 after 600 zeros makes a number other than 0.5 that cannot be written as the same
  // number. It is refused with exit code 2, the code the other option errors here give.
  const TRun Far = Run({"apply", "sheet", "--persistence", "0.5" + std::string(600, '0') + "1"});
  EXPECT_EQ(Far.ExitCode, 2);
  EXPECT_EQ(Far.Err.rfind("grelt: --persistence wants a number", 0), 0u);
}

TEST_F(ApplyRunTest, SeamlessIsPassedOnAndShown) {
  const TRun Result = Run({"apply", "torus", "--size", "9", "--seamless"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_NE(Result.Out.find(", seamless\n"), std::string::npos) << Result.Out;
  // --seamless and --settings do not combine, and the tool stops with exit code 2.
  const TRun Mixed = Run({"apply", "torus", "--seamless", "--settings", Dir / "x.ini"});
  EXPECT_EQ(Mixed.ExitCode, 2);
  EXPECT_NE(Mixed.Err.find("does not mix"), std::string::npos) << Mixed.Err;
}

// Options that do less than they say are warned about, and a run that does
// what it says is not; the call goes on either way.
struct TWarningCase {
  const char* Name;
  std::vector<std::string> Arguments;  // after "apply"; "@" stands for the test's folder
  const char* Warning;                 // nullptr: no warning at all
  const char* Summary;                 // a part of the summary, or nullptr
};

// The heightmap case reads the grey picture and seamless.ini made in the test body.
// SizeWithCapitalX shows that 7X5 parses like 7x5 without a warning.
const TWarningCase WarningCases[] = {
    {"SeamlessOnSheet", {"sheet", "--size", "5", "--seamless"},
     "grelt: warning: --seamless changes nothing on a sheet: it wraps the noise around the seams of a sphere, "
     "torus or tube, and the relief is the one without it\n",
     ", seamless (which changes nothing on a sheet)"},
    {"SeamlessInFileOnHeightmap", {"heightmap", "@grey.png", "--settings", "@seamless.ini"},
     "grelt: warning: the seamless mode of @seamless.ini changes nothing on a sheet", ", seamless (which changes nothing on a sheet), from "},
    {"SeamlessOnTube", {"tube", "--size", "5", "--seamless"}, nullptr, ", seamless\n"},
    {"UpWithoutMesh", {"sheet", "--size", "5", "--up", "z", "--save-record", "@x.rec"},
     "grelt: warning: --up sets the up axis of OBJ, PLY and STL files, and none is written\n", nullptr},
    {"UpWithGlbOnly", {"sheet", "--size", "5", "--up", "z", "--glb", "@x.glb"},
     "grelt: warning: --up sets the up axis of OBJ, PLY and STL files, and none is written (glTF is always +Y up)\n",
     nullptr},
    {"UpWithPly", {"sheet", "--size", "5", "--up", "y", "--ply", "@x.ply"}, nullptr, nullptr},
    {"SizeWithCapitalX", {"sheet", "--size", "7X5"}, nullptr, "sheet 7 x 5: 35 points"},
};

void PrintTo(const TWarningCase& Case, std::ostream* Out) { *Out << Case.Name; }

class WarningTest : public Tool, public ::testing::WithParamInterface<TWarningCase> {};

std::string InFolder(const std::string& Text, const fs::path& Folder) {
  std::string Out = Text;
  // Each '@' becomes the folder path plus '/', both in arguments and in the expected warning text.
  for (std::size_t At; (At = Out.find('@')) != std::string::npos;) Out.replace(At, 1, Folder.string() + "/");
  return Out;
}

TEST_P(WarningTest, SaysWhatAnOptionLeavesUndone) {
  const TWarningCase& Case = GetParam();
  WriteFile(Dir / "seamless.ini", "[Setup]\nGreltSeamless=1\n");
  // A grey picture for a heightmap: a displacement map is one.
  ASSERT_EQ(Run({"apply", "sheet", "--size", "5", "--seed", "1", "--displacement-png", Dir / "grey.png"}).ExitCode, 0);
  std::vector<std::string> Arguments = {"apply"};
  for (const std::string& Word : Case.Arguments) Arguments.push_back(InFolder(Word, Dir));
  const TRun Result = Run(Arguments);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  if (Case.Warning == nullptr) {
    EXPECT_EQ(Result.Err, "");
  } else {
    // Warnings are matched as substrings, and the exit code was already required to be 0: the call
    // goes on.
    EXPECT_NE(Result.Err.find(InFolder(Case.Warning, Dir)), std::string::npos) << Result.Err;
  }
  if (Case.Summary != nullptr) {
    EXPECT_NE(Result.Out.find(Case.Summary), std::string::npos) << Result.Out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WarningTest, ::testing::ValuesIn(WarningCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The summary writes a displacement one way: the map's ends read as the
// range of the displacement they are (the file itself holds them exactly).
TEST_F(ApplyRunTest, DisplacementMapLineWritesItsEndsAsTheSummaryDoes) {
  const TRun Result = Run({"apply", "sheet", "--size", "17", "--seed", "4", "--offset", "-8", "--height", "16",
                           "--displacement-png", Dir / "map.png"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  // 8 in 1/128 is 0.0625. The map line must print both ends in the same digits as the displacement
  // line above it.
  EXPECT_NE(Result.Out.find("  displacement along the normals: -0.0616485 to 0.0625 (-7.891 to 8 in 1/128)\n"
                            "  displacement map: black -0.0616485, white 0.0625 (-7.891 to 8 in 1/128)\n"),
            std::string::npos)
      << Result.Out;
}

TEST_F(ApplyRunTest, RepeatReportsMedianAndSpread) {
  const TRun Result = Run({"apply", "tube", "--size", "17", "--repeat", "3"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  double Median = -1, Low = -1, High = -1;
  int Calls = 0;
  const std::size_t At = Result.Out.find("call time: ");
  ASSERT_NE(At, std::string::npos) << Result.Out;
  // Four fields must parse from "median X ms, spread L to H ms over N calls".
  EXPECT_EQ(std::sscanf(Result.Out.c_str() + At, "call time: median %lf ms, spread %lf to %lf ms over %d calls",
                        &Median, &Low, &High, &Calls),
            4)
      << Result.Out;
  EXPECT_EQ(Calls, 3);
  EXPECT_LE(Low, Median);
  EXPECT_LE(Median, High);
  // A run long past the progress line's half second, with stderr a file:
  // nothing but the summary.
  const TRun Long = Run({"apply", "sheet", "--size", "65", "--repeat", "3000"});
  ASSERT_EQ(Long.ExitCode, 0) << Long.Err;
  EXPECT_EQ(Long.Err, "");
}

}  // namespace
// --library calls the C library in the tool's own process: every file
// written is the one the plug-in's call gives, byte for byte, whatever the
// shape, settings, flags and threads; and it refuses what the library does.
struct LibraryCase {
  const char* Name;
  std::vector<std::string> Arguments;
};

class LibraryPathTest : public Tool, public ::testing::WithParamInterface<LibraryCase> {
 protected:
  // The file the TubeFromFile case passes, with a value the plug-in clamps.
  void SetUp() override {
    Tool::SetUp();
    // GreltPers in exponent form, 55E-2, is 0.55.
    WriteFile(Dir / "settings.ini", "[Setup]\nGreltHeight=300\nGreltScale=5\nGreltPers=55E-2\nGreltSeed=12\n");
  }
};

TEST_P(LibraryPathTest, WritesThePluginsFiles) {
  const auto Apply = [&](const std::string& Name, const std::vector<std::string>& Path) {
    std::vector<std::string> Arguments = GetParam().Arguments;
    // The bare name settings.ini becomes the fixture's file in the test folder.
    for (std::string& Word : Arguments)
      if (Word == "settings.ini") Word = (Dir / Word).string();
    for (const char* Kind : {"rec", "obj", "png"}) {
      // "rec" maps to --save-record; obj and png use their own names as options.
      const std::string Option = std::string("--") + (std::string(Kind) == "rec" ? "save-record" : Kind);
      Arguments.insert(Arguments.end(), {Option, (Dir / (Name + "." + Kind)).string()});
    }
    Arguments.insert(Arguments.end(), Path.begin(), Path.end());
    const TRun Result = Run(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  };
  // The same case runs through the plug-in, through --library with default threads, and with 1 and
  // 3 threads.
  Apply("plugin", {});
  Apply("library", {"--library"});
  Apply("one", {"--library", "--threads", "1"});
  Apply("three", {"--library", "--threads", "3"});
  for (const char* Name : {"library", "one", "three"})
    for (const char* Kind : {".rec", ".obj", ".png"})
      EXPECT_TRUE(ReadFile(Dir / (std::string("plugin") + Kind)) == ReadFile(Dir / (std::string(Name) + Kind)))
          << Name << Kind;
}

// The cases cover a hex seed near the top, a negative seed, lock and disable ranges, seamless mode
// and a settings file.
const LibraryCase LibraryCases[] = {
    {"Sphere", {"apply", "sphere", "--seed", "77", "--height", "90", "--scale", "3", "--persistence", "0.31"}},
    {"TorusSeamlessLocked",
     {"apply", "torus", "--size", "65x33", "--seed", "$FFFFFFF0", "--seamless", "--lock", "3:9,0:5", "--disable", "20,20"}},
    {"SheetDefaults", {"apply", "sheet", "--size", "257", "--seed", "-5"}},
    {"TubeFromFile", {"apply", "tube", "--settings", "settings.ini"}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, LibraryPathTest, ::testing::ValuesIn(LibraryCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ApplyRunTest, LibraryRefusesWhatItCannotTake) {
  // A full-size zero record with byte 0 set to 7 and bytes 4 and 8 set to 3, where kind, NumU and
  // NumV are read.
  WriteFile(Dir / "kind7.rec", std::string(3302882, '\0').replace(0, 1, 1, '\7').replace(4, 1, 1, '\3').replace(8, 1, 1, '\3'));
  const TRun Kind = Run({"apply", "--record", Dir / "kind7.rec", "--library"});
  // A kind outside 0 to 3 is refused by the library with exit code 1 and this exact message.
  EXPECT_EQ(Kind.ExitCode, 1);
  EXPECT_EQ(Kind.Err, "grelt: the C library refuses the call: kind must be 0 to 3 (sphere, torus, sheet, tube)\n");
  // --threads without --library, --library with --plugin, and a negative count are all option
  // errors, exit code 2.
  const TRun Threads = Run({"apply", "sphere", "--threads", "2"});
  EXPECT_EQ(Threads.ExitCode, 2);
  EXPECT_NE(Threads.Err.find("--threads applies to --library only"), std::string::npos) << Threads.Err;
  const TRun Plugin = Run({"apply", "sphere", "--library", "--plugin", GRELT_PLUGIN_PATH});
  EXPECT_EQ(Plugin.ExitCode, 2);
  const TRun Negative = Run({"apply", "sphere", "--library", "--threads", "-1"});
  EXPECT_EQ(Negative.ExitCode, 2);
  // The message's "from 0" means a count of 0 is accepted.
  EXPECT_NE(Negative.Err.find("--threads wants a count from 0"), std::string::npos) << Negative.Err;
}

}  // namespace cli
