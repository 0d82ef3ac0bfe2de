// Every mesh format for every shape, read back by readers of our own and, for
// glTF, checked by the Khronos validator: counts, bounds, normals, texture
// coordinates, closedness, and the +Y up variants against the +Z up ones.
#include <cmath>
#include <filesystem>
#include <set>

#include "mesh_readers.h"
#include "png_fixtures.h"

namespace formats {
namespace {

namespace fs = std::filesystem;
using cli::CountEdges;
using cli::ReadFile;

struct TFormatCase {
  const char* Shape;
  const char* Size;  // empty for the heightmap: one point per pixel
  int NumU, NumV;
  int Boundary;  // open edges of the welded mesh: none on a closed shape
};

const TFormatCase FormatCases[] = {
    {"sphere", "17x9", 17, 9, 0},
    {"torus", "17x9", 17, 9, 0},
    {"sheet", "9x7", 9, 7, 2 * (8 + 6)},
    {"tube", "17x9", 17, 9, 2 * 16},
    {"heightmap", "", 9, 7, 2 * (8 + 6)},
};

void PrintTo(const TFormatCase& Case, std::ostream* Out) { *Out << Case.Shape; }

double Dot(TVec3 A, TVec3 B) { return A.x * B.x + A.y * B.y + A.z * B.z; }
TVec3 Minus(TVec3 A, TVec3 B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }
TVec3 Cross(TVec3 A, TVec3 B) { return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x}; }
double Length(TVec3 A) { return std::sqrt(Dot(A, A)); }
TVec3 ToYUp(TVec3 P) { return {P.x, P.z, -P.y}; }
TVec3 FromYUp(TVec3 P) { return {P.x, -P.z, P.y}; }
// Rounded to single precision through memory: GCC 12.2's SLP vectorizer folds
// a pair of double -> float -> double conversions held in registers away.
double Single(double Value) {
  volatile float Rounded = static_cast<float>(Value);
  return Rounded;
}
TVec3 AsFloats(TVec3 P) { return {Single(P.x), Single(P.y), Single(P.z)}; }

// Outward direction of each shape near P (+Z up); the sheets face up.
TVec3 Outward(const std::string& Shape, TVec3 P) {
  if (Shape == "sphere") return P;
  if (Shape == "tube") return {P.x, P.y, 0};
  if (Shape == "torus") {
    const double Ring = std::hypot(P.x, P.y);
    return {P.x - P.x / Ring, P.y - P.y / Ring, P.z};
  }
  return {0, 0, 1};
}

struct TBounds {
  TVec3 Min{1e300, 1e300, 1e300}, Max{-1e300, -1e300, -1e300};
  void Add(TVec3 P) {
    Min = {std::min(Min.x, P.x), std::min(Min.y, P.y), std::min(Min.z, P.z)};
    Max = {std::max(Max.x, P.x), std::max(Max.y, P.y), std::max(Max.z, P.z)};
  }
};

// Equal bit for bit (up to the sign of zero); printed in full when not.
void ExpectSame(TVec3 A, TVec3 B, const std::string& What) {
  if (A.x == B.x && A.y == B.y && A.z == B.z) return;
  char Text[200];
  std::snprintf(Text, sizeof Text, "(%.17g %.17g %.17g) != (%.17g %.17g %.17g)", A.x, A.y, A.z, B.x, B.y, B.z);
  ADD_FAILURE() << What << ": " << Text;
}

void ExpectClosedAsTheShapeIs(const TFaces& Faces, const TFormatCase& Case, const std::string& Format) {
  const cli::TEdges Edges = CountEdges(Faces);
  EXPECT_EQ(Edges.Boundary, Case.Boundary) << Format;
  EXPECT_EQ(Edges.NonManifold, 0) << Format;
  EXPECT_EQ(Edges.Misoriented, 0) << Format;
}

class FormatTest : public cli::Tool, public ::testing::WithParamInterface<TFormatCase> {
 protected:
  // Runs apply on the case's shape with a visible relief and the outputs
  // given; the heightmap comes from a 9 x 7 image of a ramp and a bump.
  void Apply(const std::vector<std::string>& Outputs) {
    const TFormatCase& Case = GetParam();
    std::vector<std::string> Arguments = {"apply", Case.Shape, "--seed", "5", "--height", "24", "--scale", "3"};
    if (std::string(Case.Shape) == "heightmap") {
      std::vector<std::uint16_t> Samples;
      for (int Row = 0; Row < 7; ++Row)
        for (int Col = 0; Col < 9; ++Col) Samples.push_back(static_cast<std::uint16_t>(Col * 20 + (Row == 3) * 60));
      ASSERT_TRUE(WriteGreyPng(Dir / "relief.png", 9, 7, Samples, false));
      Arguments.insert(Arguments.begin() + 2, (Dir / "relief.png").string());
    } else {
      Arguments.insert(Arguments.end(), {"--size", Case.Size});
    }
    Arguments.insert(Arguments.end(), Outputs.begin(), Outputs.end());
    const cli::TRun Result = Run(Arguments);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  }
};

TEST_P(FormatTest, ObjCarriesOneTextureCoordinatePerGridPoint) {
  const TFormatCase& Case = GetParam();
  ASSERT_NO_FATAL_FAILURE(Apply({"--obj", Dir / "z.obj"}));
  const cli::TObj Texture = cli::ParseObj(ReadFile(Dir / "z.obj"));
  ASSERT_EQ(Texture.TexCoords.size(), std::size_t(Case.NumU * Case.NumV));
  for (int U = 0; U < Case.NumU; ++U)
    for (int V = 0; V < Case.NumV; ++V) {
      const auto& Uv = Texture.TexCoords[U * Case.NumV + V];
      EXPECT_NEAR(Uv[0], double(U) / (Case.NumU - 1), 1e-9);
      EXPECT_NEAR(Uv[1], double(V) / (Case.NumV - 1), 1e-9);
    }
  // Each face spans one cell of texture space: a seam face runs up to u = 1
  // instead of jumping back to 0.
  double Widest = 0;
  for (const auto& Face : Texture.FaceTexCoords)
    for (int K = 0; K < 3; ++K) {
      ASSERT_GE(Face[K], 0) << "a corner without texture coordinate";
      Widest = std::max(Widest, std::fabs(Texture.TexCoords[Face[K]][0] - Texture.TexCoords[Face[(K + 1) % 3]][0]));
    }
  EXPECT_NEAR(Widest, 1.0 / (Case.NumU - 1), 1e-9);
}

TEST_P(FormatTest, PlyReadsBackAsTheObjWithTextureCoordinates) {
  const TFormatCase& Case = GetParam();
  ASSERT_NO_FATAL_FAILURE(Apply({"--obj", Dir / "z.obj", "--ply", Dir / "z.ply"}));
  const cli::TObj Obj = cli::ParseObj(ReadFile(Dir / "z.obj"));
  const TPly Ply = ParsePly(ReadFile(Dir / "z.ply"));
  ASSERT_EQ(Ply.Error, "");
  EXPECT_EQ(Ply.VertexProperties,
            (std::vector<std::string>{"x", "y", "z", "nx", "ny", "nz", "s", "t", "red", "green", "blue"}));
  ASSERT_EQ(Ply.Vertices.size(), Obj.Positions.size());
  EXPECT_EQ(Ply.Faces, Obj.Faces);
  ExpectClosedAsTheShapeIs(Ply.Faces, Case, "PLY");
  for (std::size_t I = 0; I < Ply.Vertices.size(); ++I) {
    ExpectSame({Ply.Get(I, "x"), Ply.Get(I, "y"), Ply.Get(I, "z")}, AsFloats(Obj.Positions[I]), "PLY position");
    for (const char* Name : {"s", "t"}) {
      EXPECT_GE(Ply.Get(I, Name), 0.0);
      EXPECT_LE(Ply.Get(I, Name), 1.0);
    }
  }
}

TEST_P(FormatTest, StlIsTheObjsSurfaceWithOutwardFacetNormals) {
  const TFormatCase& Case = GetParam();
  ASSERT_NO_FATAL_FAILURE(Apply({"--obj", Dir / "z.obj", "--stl", Dir / "z.stl"}));
  const cli::TObj Obj = cli::ParseObj(ReadFile(Dir / "z.obj"));
  const TStl Stl = ParseStl(ReadFile(Dir / "z.stl"));
  ASSERT_EQ(Stl.Error, "");
  EXPECT_NE(Stl.Header.rfind("solid", 0), 0u) << "a binary STL header must not read as a text file";
  ASSERT_EQ(Stl.Facets.size(), Obj.Faces.size());
  std::size_t Vertices = 0;
  ExpectClosedAsTheShapeIs(WeldFacets(Stl.Facets, &Vertices), Case, "STL");
  EXPECT_EQ(Vertices, Obj.Positions.size());
  TBounds FromStl, FromObj;
  for (const TVec3& P : Obj.Positions) FromObj.Add(AsFloats(P));
  int Inward = 0;
  for (std::size_t F = 0; F < Stl.Facets.size(); ++F) {
    const auto& [A, B, C] = Stl.Facets[F];
    for (const TVec3& P : Stl.Facets[F]) FromStl.Add(P);
    const TVec3 Area = Cross(Minus(B, A), Minus(C, A));
    EXPECT_NEAR(Length(Stl.Normals[F]), 1.0, 1e-6) << F;
    EXPECT_GT(Dot(Stl.Normals[F], Area), 0.999 * Length(Area)) << F;
    const TVec3 Centre{(A.x + B.x + C.x) / 3, (A.y + B.y + C.y) / 3, (A.z + B.z + C.z) / 3};
    Inward += Dot(Stl.Normals[F], Outward(Case.Shape, Centre)) <= 0;
  }
  ExpectSame(FromStl.Min, FromObj.Min, "STL minimum");
  ExpectSame(FromStl.Max, FromObj.Max, "STL maximum");
  // A relief may tip the odd facet of a flat sheet over; never most of them.
  EXPECT_LT(Inward, int(Stl.Facets.size()) / 20);
}

TEST_P(FormatTest, UpYTurnsEveryFormatAQuarterTurnAboutX) {
  ASSERT_NO_FATAL_FAILURE(
      Apply({"--up", "z", "--obj", Dir / "z.obj", "--ply", Dir / "z.ply", "--stl", Dir / "z.stl"}));
  ASSERT_NO_FATAL_FAILURE(
      Apply({"--up", "y", "--obj", Dir / "y.obj", "--ply", Dir / "y.ply", "--stl", Dir / "y.stl"}));
  const cli::TObj ObjZ = cli::ParseObjAsWritten(ReadFile(Dir / "z.obj"));
  const cli::TObj ObjY = cli::ParseObjAsWritten(ReadFile(Dir / "y.obj"));
  EXPECT_FALSE(ObjZ.YUp);
  EXPECT_TRUE(ObjY.YUp);
  ASSERT_EQ(ObjY.Positions.size(), ObjZ.Positions.size());
  EXPECT_EQ(ObjY.Faces, ObjZ.Faces);
  for (std::size_t I = 0; I < ObjZ.Positions.size(); ++I) {
    ExpectSame(ObjY.Positions[I], ToYUp(ObjZ.Positions[I]), "OBJ position");
    const TVec3 Turned = ToYUp(ObjZ.Normals[I]);
    EXPECT_NEAR(Length(Minus(ObjY.Normals[I], Turned)), 0.0, 1e-15);
  }
  const TPly PlyZ = ParsePly(ReadFile(Dir / "z.ply")), PlyY = ParsePly(ReadFile(Dir / "y.ply"));
  ASSERT_EQ(PlyY.Vertices.size(), PlyZ.Vertices.size());
  EXPECT_NE(std::find(PlyY.Comments.begin(), PlyY.Comments.end(), "+Y up"), PlyY.Comments.end());
  for (std::size_t I = 0; I < PlyZ.Vertices.size(); ++I) {
    ExpectSame({PlyY.Get(I, "x"), PlyY.Get(I, "y"), PlyY.Get(I, "z")},
               ToYUp({PlyZ.Get(I, "x"), PlyZ.Get(I, "y"), PlyZ.Get(I, "z")}), "PLY position");
    EXPECT_EQ(PlyY.Get(I, "s"), PlyZ.Get(I, "s"));
  }
  const TStl StlZ = ParseStl(ReadFile(Dir / "z.stl")), StlY = ParseStl(ReadFile(Dir / "y.stl"));
  ASSERT_EQ(StlY.Facets.size(), StlZ.Facets.size());
  for (std::size_t F = 0; F < StlZ.Facets.size(); ++F)
    for (int K = 0; K < 3; ++K) ExpectSame(StlY.Facets[F][K], ToYUp(StlZ.Facets[F][K]), "STL corner");
}

// Without --up each format takes its readers' up axis (OBJ +Y, PLY and STL
// +Z); --up sets OBJ, PLY and STL alike, and glTF stays +Y up as it defines.
TEST_P(FormatTest, EachFormatHasItsOwnUpAxisUnlessUpIsGiven) {
  const auto Outputs = [this](const std::string& Name) {
    return std::vector<std::string>{"--obj", Dir / (Name + ".obj"), "--ply", Dir / (Name + ".ply"),
                                    "--stl", Dir / (Name + ".stl"), "--glb", Dir / (Name + ".glb")};
  };
  ASSERT_NO_FATAL_FAILURE(Apply(Outputs("own")));
  for (const char* Up : {"z", "y"}) {
    std::vector<std::string> Arguments = {"--up", Up};
    for (const std::string& Output : Outputs(Up)) Arguments.push_back(Output);
    ASSERT_NO_FATAL_FAILURE(Apply(Arguments));
  }
  const struct {
    const char* Format;
    const char* Own;
  } Expected[] = {{"obj", "y"}, {"ply", "z"}, {"stl", "z"}};
  for (const auto& [Format, Own] : Expected) {
    const std::string Default = ReadFile(Dir / (std::string("own.") + Format));
    EXPECT_EQ(Default, ReadFile(Dir / (std::string(Own) + "." + Format))) << Format << " is not +" << Own << " up";
    EXPECT_NE(Default, ReadFile(Dir / (std::string(Own[0] == 'z' ? "y" : "z") + "." + Format))) << Format;
  }
  EXPECT_TRUE(cli::ParseObjAsWritten(ReadFile(Dir / "own.obj")).YUp);
  const std::string Glb = ReadFile(Dir / "own.glb");
  EXPECT_EQ(Glb, ReadFile(Dir / "z.glb"));
  EXPECT_EQ(Glb, ReadFile(Dir / "y.glb"));
}

// The validator's verdict on a file: its first line, then the issues.
std::string Validate(const fs::path& File, const fs::path& Scratch) {
  const fs::path Modules = fs::path(GRELT_SOURCE_DIR) / "node_modules";
  if (!fs::exists(Modules / "gltf-validator" / "package.json"))
    return "the glTF validator is not installed: run `npm ci` in " GRELT_SOURCE_DIR " (scripts/test.sh does)";
  if (std::string(GRELT_NODE).empty()) return "node was not found when the build was configured (Debian: nodejs)";
  const spawn::TRun Run = spawn::Run(
      {GRELT_NODE, std::string(GRELT_SOURCE_DIR) + "/tests/formats/validate_gltf.js", File.string(), Modules.string()},
      spawn::Environment({}), Scratch);
  if (Run.ExitCode != 0) return "validator did not run: " + Run.Err;
  return Run.Out;
}

TEST_P(FormatTest, GlbPassesTheValidatorAndReadsBackAsTheObj) {
  const TFormatCase& Case = GetParam();
  ASSERT_NO_FATAL_FAILURE(Apply({"--obj", Dir / "z.obj", "--glb", Dir / "mesh.glb"}));
  const std::string Verdict = Validate(Dir / "mesh.glb", Dir);
  EXPECT_EQ(Verdict.substr(0, Verdict.find(" infos=")), "errors=0 warnings=0") << Verdict;

  const cli::TObj Obj = cli::ParseObj(ReadFile(Dir / "z.obj"));
  const TGlb Glb = ParseGlb(ReadFile(Dir / "mesh.glb"));
  ASSERT_EQ(Glb.Error, "");
  // One glTF vertex per grid point a face uses, so seams keep their own
  // texture coordinates.
  std::set<int> PointsUsed;
  for (const auto& Face : Obj.FaceTexCoords) PointsUsed.insert(Face.begin(), Face.end());
  EXPECT_EQ(Glb.Positions.size(), PointsUsed.size());
  EXPECT_EQ(Glb.Normals.size(), Glb.Positions.size());
  EXPECT_EQ(Glb.TexCoords.size(), Glb.Positions.size());
  EXPECT_EQ(Glb.Colours.size(), Glb.Positions.size());
  ASSERT_EQ(Glb.Faces.size(), Obj.Faces.size());

  TBounds FromGlb, FromObj;
  for (const TVec3& P : Obj.Positions) FromObj.Add(AsFloats(ToYUp(P)));
  for (const TVec3& P : Glb.Positions) FromGlb.Add(P);
  ExpectSame(FromGlb.Min, FromObj.Min, "glTF minimum, +Y up");
  ExpectSame(FromGlb.Max, FromObj.Max, "glTF maximum, +Y up");
  ExpectSame(Glb.Min, FromGlb.Min, "declared minimum");
  ExpectSame(Glb.Max, FromGlb.Max, "declared maximum");
  int Inward = 0;
  for (std::size_t I = 0; I < Glb.Positions.size(); ++I) {
    EXPECT_NEAR(Length(Glb.Normals[I]), 1.0, 1e-6);
    Inward += Dot(FromYUp(Glb.Normals[I]), Outward(Case.Shape, FromYUp(Glb.Positions[I]))) <= 0;
    for (double Coordinate : Glb.TexCoords[I]) {
      EXPECT_GE(Coordinate, 0.0);
      EXPECT_LE(Coordinate, 1.0);
    }
  }
  EXPECT_LT(Inward, int(Glb.Positions.size()) / 20);
  // Same winding as the OBJ: each face's corners are the same points, and
  // the same place on a texture, whose origin glTF puts at the top.
  for (std::size_t F = 0; F < Obj.Faces.size(); ++F)
    for (int K = 0; K < 3; ++K) {
      ExpectSame(Glb.Positions[Glb.Faces[F][K]], AsFloats(ToYUp(Obj.Positions[Obj.Faces[F][K]])), "glTF corner");
      const auto& Uv = Obj.TexCoords[Obj.FaceTexCoords[F][K]];
      EXPECT_NEAR(Glb.TexCoords[Glb.Faces[F][K]][0], Uv[0], 1e-7);
      EXPECT_NEAR(Glb.TexCoords[Glb.Faces[F][K]][1], 1.0 - Uv[1], 1e-7);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FormatTest, ::testing::ValuesIn(FormatCases),
                         [](const auto& Info) { return std::string(Info.param.Shape); });

}  // namespace
}  // namespace formats
