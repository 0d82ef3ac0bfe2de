// grelt apply mesh: one small mesh with a UV seam written as OBJ, binary and
// ASCII PLY, glTF and GLB, each read to the same vertices, faces and UVs and
// relieved to the bits the C library gives the same arrays; the vertices a file splits at
// the seam move together; and every refusal, with its message and nothing
// written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cli_files.h"
#include "cli_tool.h"
#include "grelt_relief.h"

namespace {

using cli::TVec3;
namespace fs = std::filesystem;

// A strip of 4 x 3 vertices bent into an open box around z, its first and
// last columns one seam: the UV of column 0 is 0, of column 4 (which repeats
// it) 1. Every value is exact in single precision, so every format carries
// the same bits. +Z up.
struct Strip {
  static constexpr int Columns = 4, Rows = 3;
  std::vector<TVec3> Points;          // Columns x Rows, column-major
  // Each quad's four corners are given as (column, row) pairs, with columns running 0 to Columns
  // so that a corner can land on the seam's second copy of column 0.
  std::vector<std::array<int, 4>> Quads;  // corners as (column, row), Columns x 2 of them
  // Quad Q lies in column Q / 2 and row Q % 2, since Rows - 1 is 2. Its corners K = 0..3 step
  // right, then up, then back left. For example, quad 7 is column 3, row 1, with corners (3,1),
  // (4,1), (4,2) and (3,2), so it reaches the seam column 4.
  static std::pair<int, int> Corner(int Quad, int K) {
    const int C = Quad / (Rows - 1), R = Quad % (Rows - 1);
    const int Dc[4] = {0, 1, 1, 0}, Dr[4] = {0, 0, 1, 1};
    return {C + Dc[K], R + Dr[K]};
  }
  // Folds column 4 back onto column 0, so the seam's two copies name the same point. Vertex(4, 2)
  // and Vertex(0, 2) are both 2.
  static int Vertex(int Column, int Row) { return (Column % Columns) * Rows + Row; }
  // U runs 0, 0.25, 0.5, 0.75, 1 over columns 0 to 4, and V runs 0, 0.5, 1 over rows. The seam's
  // two copies therefore differ only in U, 0 against 1.
  static std::pair<double, double> Uv(int Column, int Row) { return {Column / 4.0, Row / 2.0}; }

  Strip() {
    // The columns sit at 0, 90, 180 and 270 degrees on a circle of radius 0.75, and rows sit at z
    // = -0.5, 0 and 0.5. That gives 12 points built only from eighths and halves.
    const double X[Columns] = {1, 0, -1, 0}, Y[Columns] = {0, 1, 0, -1};
    for (int C = 0; C < Columns; ++C)
      for (int R = 0; R < Rows; ++R) Points.push_back({X[C] * 0.75, Y[C] * 0.75, R * 0.5 - 0.5});
  }
  // 8 quads: 4 columns of 2 rows each, the last one closing the ring across the seam.
  static int QuadCount() { return Columns * (Rows - 1); }
};

std::string Number(double X) {
  char Text[40];
  // Seventeen significant digits read back as the same double, so text formats carry exactly the
  // values the binary ones do.
  std::snprintf(Text, sizeof Text, "%.17g", X);
  return Text;
}

// +Y up, as OBJ is: (x, y, z) written as (x, z, -y).
std::string StripObj(bool WithUvs = true, const std::string& Extra = "") {
  const Strip S;
  std::string Text = "# a strip\n";
  // Only 12 positions are written, one per welded vertex, and each is turned to (x, z, -y).
  for (const TVec3& P : S.Points) Text += "v " + Number(P.x) + " " + Number(P.z) + " " + Number(-P.y) + "\n";
  // 15 texture coordinates follow, one per (column, row) with column 4 included, so the seam has
  // two UVs for one position.
  for (int C = 0; C <= Strip::Columns; ++C)
    for (int R = 0; R < Strip::Rows; ++R) {
      const auto [U, V] = Strip::Uv(C, R);
      Text += "vt " + Number(U) + " " + Number(V) + "\n";
    }
  for (int Q = 0; Q < Strip::QuadCount(); ++Q) {
    Text += "f";
    for (int K = 0; K < 4; ++K) {
      const auto [C, R] = Strip::Corner(Q, K);
      // OBJ counts from 1. The position index folds the seam through Vertex, while the UV index C
      // * Rows + R + 1 does not. So quad 7's corners at column 4 use positions 2 and 3 with UVs 14
      // and 15.
      Text.append(" ").append(std::to_string(Strip::Vertex(C, R) + 1));
      // Without UVs each face is a bare list of four positions, which is the NoUvMap row's input.
      if (WithUvs) Text.append("/").append(std::to_string(C * Strip::Rows + R + 1));
    }
    Text += "\n";
  }
  // Extra lands after the faces, so any v, vt and f lines it adds number on from the strip's 12
  // vertices and 15 UVs.
  return Text + Extra;
}

void PutFloat(std::string& Out, double X) {
  const float F = static_cast<float>(X);
  // Narrows to float, which keeps every strip value exact, and appends the float's four bytes as
  // they lie in memory.
  Out.append(reinterpret_cast<const char*>(&F), 4);
}

// Binary PLY, +Z up, one vertex per (vertex, UV): the seam's vertices split,
// as exporters write them.
std::string StripPly() {
  const Strip S;
  std::string Body;
  // Writes 15 vertices, each as x, y, z, s, t in five floats (20 bytes), in the order column *
  // Rows + row with the seam column included.
  for (int C = 0; C <= Strip::Columns; ++C)
    for (int R = 0; R < Strip::Rows; ++R) {
      const TVec3& P = S.Points[Strip::Vertex(C, R)];
      const auto [U, V] = Strip::Uv(C, R);
      for (double X : {P.x, P.y, P.z, U, V}) PutFloat(Body, X);
    }
  for (int Q = 0; Q < Strip::QuadCount(); ++Q) {
    // Each face is a uchar count of 4 followed by four int32 indices into the 15 split vertices,
    // left unfolded.
    Body += static_cast<char>(4);
    for (int K = 0; K < 4; ++K) {
      const auto [C, R] = Strip::Corner(Q, K);
      const std::int32_t Index = C * Strip::Rows + R;
      Body.append(reinterpret_cast<const char*>(&Index), 4);
    }
  }
  // The header counts 15 vertices and 8 faces. MeshRefusals searches for the text "element vertex
  // 15" to swap in a huge count.
  return "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string((Strip::Columns + 1) * Strip::Rows) +
         "\nproperty float x\nproperty float y\nproperty float z\nproperty float s\nproperty float t\n"
         "element face " + std::to_string(Strip::QuadCount()) + "\nproperty list uchar int vertex_indices\nend_header\n" +
         Body;
}

// ASCII PLY with one vertex per position and each face's corner UVs in its
// own texcoord list, as MeshLab writes them.
std::string StripAsciiPly() {
  const Strip S;
  // Writes 12 double-precision vertices. Each face carries a vertex_indices list and a texcoord
  // list holding u and v for its four corners.
  std::string Text = "ply\nformat ascii 1.0\ncomment a strip\nelement vertex " + std::to_string(S.Points.size()) +
                     "\nproperty double x\nproperty double y\nproperty double z\nelement face " +
                     std::to_string(Strip::QuadCount()) +
                     "\nproperty list uchar int vertex_indices\nproperty list uchar float texcoord\nend_header\n";
  for (const TVec3& P : S.Points) Text += Number(P.x) + " " + Number(P.y) + " " + Number(P.z) + "\n";
  for (int Q = 0; Q < Strip::QuadCount(); ++Q) {
    std::string Uvs;
    Text += "4";
    for (int K = 0; K < 4; ++K) {
      const auto [C, R] = Strip::Corner(Q, K);
      // Indices are 0-based and folded with Vertex, so in this file the seam exists only in the
      // per-face UVs.
      Text.append(" ").append(std::to_string(Strip::Vertex(C, R)));
      const auto [U, V] = Strip::Uv(C, R);
      Uvs.append(" ").append(Number(U)).append(" ").append(Number(V));
    }
    // 8 is the texcoord list's length: four corners times (u, v).
    Text += " 8" + Uvs + "\n";
  }
  return Text;
}

// glTF's vertices split at the seam, +Y up, v turned over, triangles; the
// buffer as a file beside it (Uri) or inside a GLB.
std::string StripGltfBuffer(int& Vertices, int& Indices) {
  const Strip S;
  std::string Buffer;
  // Out-parameters: 15 vertices here, and below 48 indices (8 quads times 6). StripGltfJson needs
  // both for its view sizes and counts.
  Vertices = (Strip::Columns + 1) * Strip::Rows;
  for (int C = 0; C <= Strip::Columns; ++C)
    for (int R = 0; R < Strip::Rows; ++R) {
      const TVec3& P = S.Points[Strip::Vertex(C, R)];
      // Positions come first: 15 × 12 = 180 bytes at buffer offset 0, turned to +Y up.
      for (double X : {P.x, P.z, -P.y}) PutFloat(Buffer, X);
    }
  for (int C = 0; C <= Strip::Columns; ++C)
    for (int R = 0; R < Strip::Rows; ++R) {
      const auto [U, V] = Strip::Uv(C, R);
      // Then 15 UV pairs, 120 bytes from offset 180, with v stored as 1 - V.
      PutFloat(Buffer, U), PutFloat(Buffer, 1 - V);
    }
  Indices = 0;
  for (int Q = 0; Q < Strip::QuadCount(); ++Q)
    for (int K : {0, 1, 2, 0, 2, 3}) {
      const auto [C, R] = Strip::Corner(Q, K);
      const std::uint32_t Index = C * Strip::Rows + R;
      Buffer.append(reinterpret_cast<const char*>(&Index), 4);
      ++Indices;
    }
  return Buffer;
}

std::string StripGltfJson(const std::string& Uri, std::size_t BufferBytes, int Vertices, int Indices) {
  // View sizes follow from Vertices. With 15 they are 180 and 120 bytes and the index view starts
  // at 300. Passing 16 gives 192 + 128 + 192 = 512 bytes of views against a 492-byte buffer.
  const std::size_t Positions = Vertices * 12, Uvs = Vertices * 8;
  // An empty Uri leaves the buffer without a uri, as in a GLB whose binary chunk holds it. In
  // glTF, componentType 5126 is float and 5125 is unsigned int.
  return R"({"asset":{"version":"2.0"},"buffers":[{)" + (Uri.empty() ? std::string() : R"("uri":")" + Uri + R"(",)") +
         R"("byteLength":)" + std::to_string(BufferBytes) + R"(}],"bufferViews":[)" +
         R"({"buffer":0,"byteOffset":0,"byteLength":)" + std::to_string(Positions) + R"(},)" +
         R"({"buffer":0,"byteOffset":)" + std::to_string(Positions) + R"(,"byteLength":)" + std::to_string(Uvs) + R"(},)" +
         R"({"buffer":0,"byteOffset":)" + std::to_string(Positions + Uvs) + R"(,"byteLength":)" +
         std::to_string(Indices * 4) + R"(}],"accessors":[)" +
         R"({"bufferView":0,"componentType":5126,"count":)" + std::to_string(Vertices) + R"(,"type":"VEC3"},)" +
         R"({"bufferView":1,"componentType":5126,"count":)" + std::to_string(Vertices) + R"(,"type":"VEC2"},)" +
         R"({"bufferView":2,"componentType":5125,"count":)" + std::to_string(Indices) + R"(,"type":"SCALAR"}],)" +
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2}]}],)" +
         R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
}

// Pads the JSON with spaces and the binary with zeros to four-byte lengths, as GLB chunks require,
// before any length is written.
std::string Glb(std::string Json, std::string Buffer) {
  while (Json.size() % 4) Json += ' ';
  while (Buffer.size() % 4) Buffer += '\0';
  std::string Out = "glTF";
  const auto Word = [&Out](std::uint32_t W) { Out.append(reinterpret_cast<const char*>(&W), 4); };
  // The header is the magic, version 2, then the total length: the 12-byte header plus each
  // chunk's 8-byte header and padded body.
  Word(2), Word(static_cast<std::uint32_t>(12 + 8 + Json.size() + 8 + Buffer.size()));
  Word(static_cast<std::uint32_t>(Json.size())), Out += "JSON", Out += Json;
  Word(static_cast<std::uint32_t>(Buffer.size())), Out += std::string("BIN\0", 4), Out += Buffer;
  return Out;
}

class ApplyMesh : public cli::Tool {
 protected:
  // Every run gets these options. Expected repeats the height, offset, scale, seed and density as
  // library values, so the outputs can be compared bit for bit.
  std::vector<std::string> Settings = {"--height", "96", "--offset", "-20", "--scale", "3", "--seed", "11",
                                       "--density", "7.5x5", "--threads", "3"};

  // The command is "apply mesh File", then Settings, then More, so a row's extra options come
  // after the fixture's own.
  cli::TRun Apply(const std::string& File, std::vector<std::string> More = {}) {
    std::vector<std::string> Words = {"apply", "mesh", File};
    Words.insert(Words.end(), Settings.begin(), Settings.end());
    Words.insert(Words.end(), More.begin(), More.end());
    return Run(Words);
  }

  // The library's call on the strip's arrays as grelt hands them over: the
  // welded vertices, the quads (or each cut into two triangles, as glTF
  // has them) with their corner UVs, normals made.
  std::vector<TVec3> Expected(bool Triangles) const {
    const Strip S;
    // Moved receives three doubles per welded vertex, 36 for the strip.
    std::vector<double> Points, Uvs, Moved(3 * S.Points.size());
    for (const TVec3& P : S.Points) Points.insert(Points.end(), {P.x, P.y, P.z});
    std::vector<std::int32_t> Corners;
    const std::vector<int> Order = Triangles ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 1, 2, 3};
    for (int Q = 0; Q < Strip::QuadCount(); ++Q)
      for (int K : Order) {
        const auto [C, R] = Strip::Corner(Q, K);
        // Corners name welded vertices folded by Vertex, while Uvs holds one (u, v) per corner.
        // The seam's corners thus share a vertex but carry u 0 or u 1.
        Corners.push_back(Strip::Vertex(C, R));
        const auto [U, V] = Strip::Uv(C, R);
        Uvs.insert(Uvs.end(), {U, V});
      }
    grelt_mesh Mesh;
    grelt_mesh_packed(&Mesh, static_cast<std::int64_t>(S.Points.size()), Points.data(), nullptr);
    // Face size and count come from the corner list: 8 quads of 4 corners, or 16 triangles of 3.
    Mesh.face_corners = Triangles ? 3 : 4;
    Mesh.face_count = static_cast<std::int64_t>(Corners.size()) / Mesh.face_corners;
    Mesh.corner_count = static_cast<std::int64_t>(Corners.size()), Mesh.corner_vertex = Corners.data();
    grelt_mesh_corner_uvs(&Mesh, Uvs.data(), 16, 8);
    Mesh.density_u = 7.5, Mesh.density_v = 5;
    grelt_settings L;
    grelt_settings_defaults(&L);
    // These mirror Settings' --height 96, --offset -20, --scale 3 and --seed 11; everything else
    // keeps the library's defaults.
    L.height = 96, L.offset = -20, L.scale = 3, L.seeded = 1, L.seed = 11;
    grelt_mesh_output Out;
    grelt_mesh_output_packed(&Out, Moved.data(), nullptr, nullptr);
    // A failing status is recorded without stopping, and the result is still read from Moved,
    // which starts as zeros.
    EXPECT_EQ(grelt_mesh_relief(&Mesh, &L, 1, &Out), GRELT_OK);
    std::vector<TVec3> Result;
    // Unpacks the 36 doubles into 12 points, index for index with the welded vertices.
    for (std::size_t I = 0; I < S.Points.size(); ++I) Result.push_back({Moved[3 * I], Moved[3 * I + 1], Moved[3 * I + 2]});
    return Result;
  }

  void ExpectTheLibrarysBits(const fs::path& Obj, bool Triangles) {
    const cli::TObj Written = cli::ParseObj(cli::ReadFile(Obj));
    const std::vector<TVec3> Want = Expected(Triangles);
    ASSERT_EQ(Written.Positions.size(), Want.size());  // the seam's copies welded
    for (std::size_t I = 0; I < Want.size(); ++I)
      EXPECT_TRUE(std::memcmp(&Written.Positions[I], &Want[I], sizeof(TVec3)) == 0)
          << "vertex " << I << ": " << Written.Positions[I].x << " " << Written.Positions[I].y << " "
          << Written.Positions[I].z << " instead of " << Want[I].x << " " << Want[I].y << " " << Want[I].z;
  }
};

TEST_F(ApplyMesh, EveryFormatGivesTheLibrarysBitsOnTheSameArrays) {
  cli::WriteFile(Dir / "strip.obj", StripObj());
  cli::WriteFile(Dir / "strip.ply", StripPly());
  cli::WriteFile(Dir / "ascii.ply", StripAsciiPly());
  int Vertices = 0, Indices = 0;
  const std::string Buffer = StripGltfBuffer(Vertices, Indices);
  cli::WriteFile(Dir / "strip.bin", Buffer);
  cli::WriteFile(Dir / "strip.gltf", StripGltfJson("strip.bin", Buffer.size(), Vertices, Indices));
  cli::WriteFile(Dir / "strip.glb", Glb(StripGltfJson("", Buffer.size(), Vertices, Indices), Buffer));
  // All five files hold the same strip with the same settings, so each must yield the library's
  // numbers.
  for (const char* Name : {"strip.obj", "strip.ply", "ascii.ply", "strip.gltf", "strip.glb"}) {
    SCOPED_TRACE(Name);
    const fs::path Out = Dir / (std::string(Name) + ".out.obj");
    const cli::TRun R = Apply((Dir / Name).string(), {"--obj", Out.string()});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    // 12 points even from the binary PLY and glTF, which hold 15 split vertices, so the seam's
    // copies count once.
    EXPECT_NE(R.Out.find("12 points, 12 movable"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("density 7.5 x 5 grid steps per UV unit"), std::string::npos) << R.Out;
    // Only the names strip.gltf and strip.glb contain "gl", and only those files hold triangles,
    // so only they are compared against the triangulated library call.
    ExpectTheLibrarysBits(Out, std::string(Name).find("gl") != std::string::npos);
  }
}

TEST_F(ApplyMesh, WritesEveryMeshFileAndThePicture) {
  cli::WriteFile(Dir / "strip.obj", StripObj());
  const cli::TRun R = Apply((Dir / "strip.obj").string(),
                            {"--ply", (Dir / "o.ply").string(), "--stl", (Dir / "o.stl").string(), "--glb",
                             (Dir / "o.glb").string(), "--png", (Dir / "o.png").string()});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(cli::ParsePlyHeader(cli::ReadFile(Dir / "o.ply")).Vertices, 12);
  // 16 faces from the strip's 8 quads.
  EXPECT_EQ(cli::ParsePlyHeader(cli::ReadFile(Dir / "o.ply")).Faces, 16);
  // A binary STL has an 80-byte header, a 4-byte triangle count and 50 bytes per triangle, so this
  // size means 16 triangles.
  EXPECT_EQ(fs::file_size(Dir / "o.stl"), 84u + 50u * 16);
  EXPECT_TRUE(cli::ParsePngHeader(cli::ReadFile(Dir / "o.png")).Valid);
  // A GLB begins with the four bytes "glTF".
  EXPECT_EQ(cli::ReadFile(Dir / "o.glb").compare(0, 4, "glTF"), 0);
}

// One row of the refusal table: the file to write and read, options appended after Settings, the
// exit code the run must end with, and text that stderr must contain.
struct MeshRefusal {
  const char* Name;
  const char* File;      // written into the test's folder
  std::string Content;
  std::vector<std::string> More;
  int ExitCode;
  const char* Says;
};

// Row UvTimesDensityBeyondTheNoise adds vertices 13 to 15 and a 16th UV at u = 40000, which
// --density 1000 turns into 40 million. GltfAccessorBeyondItsBuffer declares 16 vertices for a
// buffer written for 15.
std::vector<MeshRefusal> MeshRefusals() {
  int Vertices = 0, Indices = 0;
  const std::string Buffer = StripGltfBuffer(Vertices, Indices);
  std::string PlyHuge = StripPly();
  // Replaces the 17 characters "element vertex 15" with a count of four billion while the body
  // still holds 15 vertices, so the header claims far more bytes than follow.
  PlyHuge.replace(PlyHuge.find("element vertex 15"), 17, "element vertex 4000000000");
  // In this table, option and file-name refusals expect exit code 2, and refusals of a file's
  // content expect 1.
  return {
      {"NoUvMap", "a.obj", StripObj(false), {}, 1, "Smart UV Project"},
      {"IndexOutOfRange", "a.obj", StripObj(true, "f 1/1 2/2 99/3\n"), {}, 1, "names vertex 99"},
      {"NotFinite", "a.obj", "v nan 0 0\n" + StripObj(), {}, 1, "is not a finite point"},
      {"NoFaces", "a.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", {}, 1, "has no faces"},
      {"NotAMeshFormat", "a.stl", StripObj(), {}, 2, "reads OBJ, PLY, glTF and GLB"},
      {"PlyHeaderBeyondTheFile", "a.ply", PlyHuge, {}, 1, "more than the file holds"},
      {"GltfBufferOutsideItsFolder", "sub/a.gltf", StripGltfJson("../secret.bin", Buffer.size(), Vertices, Indices), {},
       1, "outside the glTF file's folder"},
      {"GltfBufferAbsolute", "a.gltf", StripGltfJson("/etc/passwd", Buffer.size(), Vertices, Indices), {}, 1,
       "outside the glTF file's folder"},
      {"GltfAccessorBeyondItsBuffer", "a.glb", Glb(StripGltfJson("", Buffer.size(), Vertices + 1, Indices), Buffer), {}, 1,
       "reaches beyond its buffer"},
      {"UvBeyondTheNoise", "a.obj", StripObj(), {"--density", "100000000"}, 2, "--density wants"},
      {"UvTimesDensityBeyondTheNoise", "a.obj", StripObj(true, "v 9 9 9\nv 9 9 8\nv 9 8 9\nvt 40000 0\nf 13/16 14/16 15/16\n"),
       {"--density", "1000"}, 1, "a smaller --density"},
      {"DisplacementMap", "a.obj", StripObj(), {"--displacement-png", "m.png"}, 2, "a mesh has no grid"},
      {"Record", "a.obj", StripObj(), {"--save-record", "m.rec"}, 2, "a mesh has none"},
      {"Seamless", "a.obj", StripObj(), {"--seamless"}, 2, "follows its UV map"},
      {"Size", "a.obj", StripObj(), {"--size", "9"}, 2, "keeps its own vertices"},
      {"Lock", "a.obj", StripObj(), {"--lock", "0,0"}, 2, "a mesh has none"},
      {"Plugin", "a.obj", StripObj(), {"--plugin", "x.so"}, 2, "grids only"},
      {"DensityZero", "a.obj", StripObj(), {"--density", "0"}, 2, "--density wants"},
  };
}

// Reuses ApplyMesh's Settings and Apply, with one MeshRefusal as each test's parameter.
class ApplyMeshRefused : public ApplyMesh, public testing::WithParamInterface<MeshRefusal> {};

TEST_P(ApplyMeshRefused, WithItsMessageAndNothingWritten) {
  const MeshRefusal& C = GetParam();
  // Creates sub/ for the row whose file sits one folder down; for the other rows it is the
  // existing test folder.
  fs::create_directories((Dir / C.File).parent_path());
  cli::WriteFile(Dir / C.File, C.Content);
  cli::WriteFile(Dir / "secret.bin", std::string(1024, 'x'));  // what a buffer outside the folder would read
  // --obj is appended last, so every row's refusal must happen before anything reaches out.obj.
  const cli::TRun R = Apply((Dir / C.File).string(), [&] {
    std::vector<std::string> More = C.More;
    More.insert(More.end(), {"--obj", (Dir / "out.obj").string()});
    return More;
  }());
  EXPECT_EQ(R.ExitCode, C.ExitCode) << R.Err;
  EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
  EXPECT_FALSE(fs::exists(Dir / "out.obj"));
}

// Each test is named after its row's Name.
INSTANTIATE_TEST_SUITE_P(Table, ApplyMeshRefused, testing::ValuesIn(MeshRefusals()),
                         [](const testing::TestParamInfo<MeshRefusal>& Info) { return std::string(Info.param.Name); });

TEST_F(ApplyMesh, AnOutputThatCannotBeWrittenLeavesNoneWritten) {
  cli::WriteFile(Dir / "strip.obj", StripObj());
  // The PNG's folder does not exist, so that write fails. The OBJ, which could have been written,
  // must not be left behind either.
  const cli::TRun R = Apply((Dir / "strip.obj").string(),
                            {"--obj", (Dir / "o.obj").string(), "--png", (Dir / "missing" / "o.png").string()});
  EXPECT_EQ(R.ExitCode, 1) << R.Err;
  EXPECT_FALSE(fs::exists(Dir / "o.obj"));
}

TEST_F(ApplyMesh, DensityIsAMeshsAlone) {
  // A sheet run given --density, which belongs to meshes, must be refused with code 2.
  const cli::TRun R = Run({"apply", "sheet", "--density", "4"});
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_NE(R.Err.find("--density applies to a mesh only"), std::string::npos) << R.Err;
}

}  // namespace
