// grelt view's API against a server on a free loopback port: results equal
// grelt apply's bit for bit, bad requests are refused by the command line's
// rules in the page's words, a seed left out is drawn and reported,
// nothing outside the fixed list of files is served, and many clients at
// once get whole answers.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "raw_client.h"
#include "view_server.h"

namespace view {
namespace {

// One shape name and a size, passed unchanged both as the page's shape and size parameters and as
// grelt apply's operand and --size value.
struct TShapeCase {
  const char* Shape;
  const char* Size;
};

// Lets googletest print a failing parameter as its shape and size, for example "torus 40x21",
// instead of raw bytes.
void PrintTo(const TShapeCase& Case, std::ostream* Out) { *Out << Case.Shape << " " << Case.Size; }

// Each entry is a U×V size within the 2 to 257 rule. The sphere's 33x17 clears its smallest size
// of 4 × 3, and sheet is the only open shape among the four.
const TShapeCase Shapes[] = {{"sphere", "33x17"}, {"torus", "40x21"}, {"sheet", "25x30"}, {"tube", "33x9"}};

// Settings and SettingsArguments must carry the same five values. The first is appended to a query
// after size, which is why it begins with '&'. The second goes to grelt apply. The seed 4000000001
// lies above the signed 32-bit range, so both sides use the unsigned part of the seed rule.
const char* const Settings = "&height=24&offset=-3&scale=4&persistence=0.55&seed=4000000001";
const std::vector<std::string> SettingsArguments = {"--height", "24", "--offset", "-3", "--scale", "4",
                                                    "--persistence", "0.55", "--seed", "4000000001"};

// Every file grelt apply writes, as the page downloads it.
struct TDownloadCase {
  const char* Path;
  const char* Option;  // of grelt apply
  const char* Suffix;  // of the file's name
  const char* Type;
};

// Each row pairs a download path with the apply option that writes the same file. The suffix names
// both apply's output under Dir and the served file name. For example, the displacement row gives
// Dir/apply-displacement.png and "grelt-torus-displacement.png".
const TDownloadCase Downloads[] = {
    {"/api/mesh.obj", "--obj", ".obj", "model/obj"},
    {"/api/mesh.ply", "--ply", ".ply", "application/x-ply"},
    {"/api/mesh.stl", "--stl", ".stl", "model/stl"},
    {"/api/mesh.glb", "--glb", ".glb", "model/gltf-binary"},
    {"/api/picture.png", "--png", ".png", "image/png"},
    {"/api/displacement.png", "--displacement-png", "-displacement.png", "image/png"},
};

// For the torus this gives
// "/api/mesh?shape=torus&size=40x21&height=24&offset=-3&scale=4&persistence=0.55&seed=4000000001".
// Callers append the seamless parameter themselves, and download checks pass their own Path.
std::string MeshTarget(const TShapeCase& Case, const char* Path = "/api/mesh") {
  return std::string(Path) + "?shape=" + Case.Shape + "&size=" + Case.Size + Settings;
}

// ServerTest supplies the running server, Get, Run and the scratch folder Dir. Each Shapes entry
// runs as its own test.
class ApplyEachShape : public ServerTest, public ::testing::WithParamInterface<TShapeCase> {};

// Within one float32 step of Expected, or, for a coordinate near zero (where
// a moved point's sum cancels), within 1e-6 of the mesh's Largest.
bool CloseCoordinate(float Page, double Expected, double Largest) {
  // Float32 is the precision of the page's arrays.
  const float Single = static_cast<float>(Expected);
  // Step is the gap from |Single| to the next float upward. For Expected 1.0 that is 2^-23, about
  // 1.19e-7, so one rounding step either way is accepted. Taking the absolute value gives both
  // signs the same step.
  const float Step = std::nextafter(std::fabs(Single), INFINITY) - std::fabs(Single);
  // Near zero the step shrinks toward nothing, so the second test takes over. With Largest 10, any
  // error up to 1e-5 passes.
  return std::fabs(Page - Single) <= Step || std::fabs(Page - Expected) <= 1e-6 * Largest;
}

// Each download and the page's mesh against grelt apply with the same
// settings, in the default mode and in the seamless one.
TEST_P(ApplyEachShape, EqualsGreltApplyBitForBit) {
  const TShapeCase& Case = GetParam();
  // Apply is run afresh in each mode because one run writes all six downloads at once, and the
  // comparisons read them back from Dir.
  for (const bool Seamless : {false, true}) {
    SCOPED_TRACE(Seamless ? "seamless" : "default mode");
    std::vector<std::string> Arguments = {"apply", Case.Shape, "--size", Case.Size};
    Arguments.insert(Arguments.end(), SettingsArguments.begin(), SettingsArguments.end());
    // Each option is paired with its file path, for example "--stl" with Dir/apply.stl.
    for (const TDownloadCase& Download : Downloads)
      Arguments.insert(Arguments.end(), {Download.Option, (Dir / ("apply" + std::string(Download.Suffix))).string()});
    if (Seamless) Arguments.push_back("--seamless");
    const cli::TRun Apply = Run(Arguments);
    ASSERT_EQ(Apply.ExitCode, 0) << Apply.Err;
    // The obj text is read right after apply's run, for the position and face comparison further
    // down.
    const std::string Expected = cli::ReadFile(Dir / "apply.obj");
    // Seamless is always given explicitly here, so both of its accepted values are exercised. The
    // settings test shows that leaving it out equals 0.
    const std::string Mode = Seamless ? "&seamless=1" : "&seamless=0";

    for (const TDownloadCase& Download : Downloads) {
      SCOPED_TRACE(Download.Path);
      const auto File = Get(MeshTarget(Case, Download.Path) + Mode);
      ASSERT_TRUE(File);
      EXPECT_EQ(File->Status, 200) << File->Body.substr(0, 200);
      // The bodies are compared with == inside EXPECT_TRUE so that a mismatch does not print whole
      // binary files.
      EXPECT_TRUE(File->Body == cli::ReadFile(Dir / ("apply" + std::string(Download.Suffix))))
          << "the download differs from grelt apply's " << Download.Option;
      EXPECT_EQ(File->Header("Content-Type"), Download.Type);
      // The served name uses the shape and the suffix only, for example grelt-sphere.obj.
      EXPECT_EQ(File->Header("Content-Disposition"),
                "attachment; filename=\"grelt-" + std::string(Case.Shape) + Download.Suffix + "\"");
    }

    // The page's grid and change: its triangles are apply's, and each
    // position it makes (the unmoved point moved along its normal by the
    // float32 displacement, in double, then rounded to float32) is apply's.
    const auto Mesh = Get(MeshTarget(Case) + Mode);
    ASSERT_TRUE(Mesh);
    ASSERT_EQ(Mesh->Status, 200) << Mesh->Body;
    // Whole is false when the body was cut short. The indexing below would then run past the
    // parsed arrays, so the test stops.
    const TMeshAnswer Answer = ParseMeshAnswer(Mesh->Body);
    ASSERT_TRUE(Answer.Whole);
    // The grid is asked with shape and size only. The comparison relies on it matching the
    // relief's vertices under any settings.
    const auto GridBody = Get(std::string("/api/grid?shape=") + Case.Shape + "&size=" + Case.Size);
    ASSERT_TRUE(GridBody && GridBody->Status == 200);
    const TGridAnswer Grid = ParseGridAnswer(GridBody->Body);
    ASSERT_TRUE(Grid.Whole);
    const cli::TObj Written = cli::ParseObj(Expected);
    // One displacement per vertex, and three floats per vertex in Positions. Normals are indexed
    // the same way, by At.
    ASSERT_EQ(Answer.Displacement.size(), Written.Positions.size());
    ASSERT_EQ(Grid.Positions.size(), 3 * Written.Positions.size());
    double Largest = 0;
    // Largest is the biggest absolute coordinate in apply's mesh. It scales CloseCoordinate's
    // tolerance near zero.
    for (const cli::TVec3& P : Written.Positions) Largest = std::max({Largest, std::fabs(P.x), std::fabs(P.y), std::fabs(P.z)});
    for (std::size_t Vertex = 0; Vertex < Written.Positions.size(); ++Vertex) {
      const cli::TVec3& P = Written.Positions[Vertex];
      const double Apply3[3] = {P.x, P.y, P.z};
      for (std::size_t C = 0; C < 3; ++C) {
        const std::size_t At = 3 * Vertex + C;
        // This rebuilds the page's step in double and then rounds it. For example, position 2.0,
        // normal 0.5 and displacement 0.25 give 2.125, stored as 2.125f.
        const auto Page = static_cast<float>(Grid.Positions[At] + double(Answer.Displacement[Vertex]) * Grid.Normals[At]);
        ASSERT_TRUE(CloseCoordinate(Page, Apply3[C], Largest)) << "vertex " << Vertex << ": " << Page << " for " << Apply3[C];
      }
    }
    // Three corner indices per face, in apply's face order. Each is compared as the uint32 the
    // grid answer holds.
    ASSERT_EQ(Grid.Corners.size(), 3 * Written.Faces.size());
    for (std::size_t Face = 0; Face < Written.Faces.size(); ++Face)
      for (int Corner = 0; Corner < 3; ++Corner)
        ASSERT_EQ(Grid.Corners[3 * Face + Corner], static_cast<std::uint32_t>(Written.Faces[Face][Corner]));
    // The header is JSON whose title begins with the shape's name.
    EXPECT_NE(Answer.Header.find(std::string("\"title\":\"") + Case.Shape), std::string::npos);
    // "seamless" must appear in the header exactly when the mode is on.
    EXPECT_EQ(Answer.Header.find("seamless") != std::string::npos, Seamless) << Answer.Header;
  }
}

// The name generator yields test names ending in the shape, for example .../torus.
INSTANTIATE_TEST_SUITE_P(Shapes, ApplyEachShape, ::testing::ValuesIn(Shapes),
                         [](const auto& Info) { return std::string(Info.param.Shape); });

using ViewApi = ServerTest;

// The file lists only the values given. A seed of -1 is written as its 32 bits in hexadecimal
// behind '$', and persistence 0.65 as 65E-2.
TEST_F(ViewApi, SettingsFileIsWhatApplyHandsThePlugin) {
  const auto Answer = Get("/api/settings.ini?shape=torus&height=5&offset=-128&scale=20&persistence=0.65&seed=-1");
  ASSERT_TRUE(Answer);
  EXPECT_EQ(Answer->Status, 200);
  EXPECT_EQ(Answer->Body,
            "[Setup]\nGreltHeight=5\nGreltOffset=-128\nGreltScale=20\nGreltPers=65E-2\nGreltSeed=$FFFFFFFF\n");
  EXPECT_NE(Answer->Header("Content-Disposition").find("attachment"), std::string::npos);

  // Written as the number it is, whatever zeros it came with.
  EXPECT_EQ(Get("/api/settings.ini?shape=sphere&seed=1&persistence=0.5" + std::string(3000, '0'))->Body,
            "[Setup]\nGreltPers=5E-1\nGreltSeed=1\n");
  // The same prefix ending in a 1 is refused with 400, even though its value lies within 0.1 to
  // 0.9.
  EXPECT_EQ(Get("/api/settings.ini?shape=sphere&persistence=0.5" + std::string(600, '0') + "1")->Status, 400);

  // The seamless mode is written when it is on, and only then.
  const std::string Seed = "/api/settings.ini?shape=sphere&seed=7";
  // Since no other setting is given, only the seed and the mode line appear.
  EXPECT_EQ(Get(Seed + "&seamless=1")->Body, "[Setup]\nGreltSeed=7\nGreltSeamless=1\n");
  EXPECT_EQ(Get(Seed + "&seamless=0")->Body, Get(Seed)->Body);
  EXPECT_EQ(Get(Seed)->Body.find("Seamless"), std::string::npos);
}

TEST_F(ViewApi, SeamlessChangesTheClosedShapesOnly) {
  // The arrays of the mesh answer, without its header.
  const auto Arrays = [&](const std::string& Target) {
    const auto Answer = Get(Target);
    EXPECT_TRUE(Answer && Answer->Status == 200) << Target;
    // An empty string keeps the comparison below running after a failure has already been
    // recorded.
    if (!Answer) return std::string();
    const TMeshAnswer Mesh = ParseMeshAnswer(Answer->Body);
    EXPECT_TRUE(Mesh.Whole) << Target;
    return Answer->Body.substr(4 + Mesh.Header.size());
  };
  for (const TShapeCase& Case : Shapes) {
    const std::string Target = MeshTarget(Case);
    // Seamless must change the arrays of the three closed shapes and leave the sheet's bytes
    // unchanged.
    const bool Closed = std::string(Case.Shape) != "sheet";
    EXPECT_EQ(Arrays(Target + "&seamless=1") != Arrays(Target + "&seamless=0"), Closed) << Case.Shape;
  }
}

// Each bad value: refused by the command line's rule for it too (exit 2),
// and answered in the page's words.
struct TBadCase {
  const char* Query;
  std::vector<std::string> Arguments;  // the same value on the command line; empty: no counterpart
  const char* Message;
};

// Percent escapes make each query value equal its command-line twin: %2C is ',', and %3D and %2F
// are '=' and '/'. The "--" lets apply take "--obj=x.obj" as the shape operand rather than an
// option. Rows with empty Arguments have no command-line counterpart.
const TBadCase BadCases[] = {
    {"shape=cube", {"apply", "cube"}, "Shape must be sphere, torus, sheet or tube, not 'cube'"},
    {"shape=sphere&size=1", {"apply", "sphere", "--size", "1"},
     "Size must be a whole number from 2 to 257 (or two of them, as UxV), not '1'"},
    {"shape=sphere&size=300x2", {"apply", "sphere", "--size", "300x2"},
     "Size must be a whole number from 2 to 257 (or two of them, as UxV), not '300x2'"},
    {"shape=sphere&size=3x9", {"apply", "sphere", "--size", "3x9"},
     "Size 3 × 9 is too small for a sphere: the smallest is 4 × 3"},
    {"shape=sphere&size=", {"apply", "sphere", "--size="},
     "Size must be a whole number from 2 to 257 (or two of them, as UxV), not ''"},
    {"shape=sphere&height=129", {"apply", "sphere", "--height", "129"},
     "Height must be a whole number from 0 to 128, not '129'"},
    {"shape=sphere&height=1e2", {"apply", "sphere", "--height", "1e2"},
     "Height must be a whole number from 0 to 128, not '1e2'"},
    {"shape=sphere&offset=-129", {"apply", "sphere", "--offset", "-129"},
     "Offset must be a whole number from -128 to 128, not '-129'"},
    {"shape=sphere&scale=0", {"apply", "sphere", "--scale", "0"}, "Scale must be a whole number from 1 to 20, not '0'"},
    {"shape=sphere&persistence=0.95", {"apply", "sphere", "--persistence", "0.95"},
     "Persistence must be a number from 0.1 to 0.9, not '0.95'"},
    {"shape=sphere&persistence=0%2C5", {"apply", "sphere", "--persistence", "0,5"},
     "Persistence must be a number from 0.1 to 0.9, not '0,5'"},
    {"shape=sphere&seed=4294967296", {"apply", "sphere", "--seed", "4294967296"},
     "Seed must be a whole number from -2147483648 to 4294967295, or empty for a new one, not '4294967296'"},
    {"shape=sphere&persistence=nan", {"apply", "sphere", "--persistence", "nan"},
     "Persistence must be a number from 0.1 to 0.9, not 'nan'"},
    {"shape=sphere&persistence=inf", {"apply", "sphere", "--persistence", "inf"},
     "Persistence must be a number from 0.1 to 0.9, not 'inf'"},
    {"shape=sphere&persistence=-inf", {"apply", "sphere", "--persistence=-inf"},
     "Persistence must be a number from 0.1 to 0.9, not '-inf'"},
    {"shape=sphere&height=nan", {"apply", "sphere", "--height", "nan"},
     "Height must be a whole number from 0 to 128, not 'nan'"},
    {"shape=sphere&seed=--obj%3D%2Ftmp%2Fx", {"apply", "sphere", "--seed=--obj=/tmp/x"},
     "Seed must be a whole number from -2147483648 to 4294967295, or empty for a new one, not '--obj=/tmp/x'"},
    {"shape=--obj%3Dx.obj", {"apply", "--", "--obj=x.obj"},
     "Shape must be sphere, torus, sheet or tube, not '--obj=x.obj'"},
    {"height=3", {}, "Choose a shape: sphere, torus, sheet or tube"},
    {"shape=sphere&seamless=yes", {}, "Seamless must be 0 (off) or 1 (on), not 'yes'"},
    {"shape=sphere&seamless=2", {}, "Seamless must be 0 (off) or 1 (on), not '2'"},
    {"shape=sphere&seamless=", {}, "Seamless must be 0 (off) or 1 (on), not ''"},
    {"shape=sphere&obj=%2Ftmp%2Fgrelt-view.obj",
     {},
     "Unknown parameter 'obj': a request takes shape, size, height, offset, scale, persistence, seed and seamless"},
    {"shape=sphere&height=3&height=4", {}, "Parameter 'height' is given more than once"},
};

TEST_F(ViewApi, BadParametersAreRefusedInThePagesWords) {
  for (const TBadCase& Case : BadCases) {
    // Page-only rows have nothing to run.
    if (Case.Arguments.empty()) continue;
    SCOPED_TRACE(Case.Query);
    EXPECT_EQ(Run(Case.Arguments).ExitCode, 2);
  }
  // Every path that takes shape settings must give the same status and message for each bad query,
  // so the wording does not depend on which answer was asked for.
  for (const char* Path : {"/api/mesh", "/api/mesh.obj", "/api/mesh.ply", "/api/mesh.stl", "/api/mesh.glb", "/api/picture.png",
                           "/api/displacement.png", "/api/settings.ini"})
    for (const TBadCase& Case : BadCases) {
      SCOPED_TRACE(std::string(Path) + "?" + Case.Query);
      const auto Answer = Get(std::string(Path) + "?" + Case.Query);
      ASSERT_TRUE(Answer);
      EXPECT_EQ(Answer->Status, 400);
      EXPECT_EQ(Answer->Body, std::string(Case.Message) + "\n");
    }
  // Nothing else changed: no file appeared, and a good request is answered.
  EXPECT_FALSE(cli::fs::exists("/tmp/grelt-view.obj"));
  const auto Good = Get(MeshTarget(Shapes[0]));
  ASSERT_TRUE(Good);
  EXPECT_EQ(Good->Status, 200);
}

// A seed left out, or empty, is drawn by the server: the answer reports it,
// and the same request with that seed gives the same mesh.
TEST_F(ViewApi, ASeedLeftOutIsDrawnAndReported) {
  // A seed that is missing or not an unsigned JSON number becomes -1, which the ASSERT_GE below
  // catches.
  const auto SeedOf = [](const std::string& Header) -> std::int64_t {
    const nlohmann::json Json = nlohmann::json::parse(Header);
    return Json["seed"].is_number_unsigned() ? Json["seed"].get<std::int64_t>() : -1;
  };
  const auto ArraysOf = [](const std::string& Body, const TMeshAnswer& Mesh) {
    return Body.substr(4 + Mesh.Header.size());
  };
  std::set<std::int64_t> Seeds;
  // The empty string stands for a seed left out and "&seed=" for an empty one. Checking *Left
  // tells the two apart in the trace.
  for (const char* Left : {"", "&seed="}) {
    SCOPED_TRACE(*Left ? "empty seed" : "no seed");
    const std::string Target = std::string("/api/mesh?shape=sphere&size=17x9&height=24") + Left;
    const auto Drawn = Get(Target);
    ASSERT_TRUE(Drawn && Drawn->Status == 200);
    const TMeshAnswer Mesh = ParseMeshAnswer(Drawn->Body);
    const std::int64_t Seed = SeedOf(Mesh.Header);
    ASSERT_GE(Seed, 0) << Mesh.Header;
    // Drawn seeds stay within 0 to 2147483647, the drawnMax the rules report.
    EXPECT_LE(Seed, 2147483647);
    Seeds.insert(Seed);
    // Besides the JSON field, the header holds the text "seed " followed by the number.
    EXPECT_NE(Mesh.Header.find("seed " + std::to_string(Seed)), std::string::npos) << Mesh.Header;
    const auto Again = Get("/api/mesh?shape=sphere&size=17x9&height=24&seed=" + std::to_string(Seed));
    ASSERT_TRUE(Again && Again->Status == 200);
    const TMeshAnswer Repeat = ParseMeshAnswer(Again->Body);
    EXPECT_EQ(SeedOf(Repeat.Header), Seed);
    // Replaying the drawn seed must give the same arrays byte for byte. Only the header may
    // differ.
    EXPECT_EQ(ArraysOf(Again->Body, Repeat), ArraysOf(Drawn->Body, Mesh));
  }
  EXPECT_EQ(Seeds.size(), 2u) << "two draws gave the same seed";
  // A given seed is reported as its 32 bits, as the summary shows it.
  EXPECT_EQ(SeedOf(ParseMeshAnswer(Get("/api/mesh?shape=sheet&size=5&seed=-1")->Body).Header), 4294967295);
  // A settings file asked without a seed carries the one drawn for it.
  EXPECT_NE(Get("/api/settings.ini?shape=sphere")->Body.find("GreltSeed="), std::string::npos);
}

// A relief that pulls a built shape through itself carries grelt apply's
// warning for the same call, in the page's words; one that does not, none.
TEST_F(ViewApi, AMeshCarriesTheWarningApplyPrintsForTheSameCall) {
  // This call makes apply print a warning on standard error, which the page must repeat.
  const cli::TRun Apply = Run({"apply", "torus", "--height", "102", "--seed", "2"});
  ASSERT_EQ(Apply.ExitCode, 0) << Apply.Err;
  const std::string Prefix = "grelt: warning: ";
  ASSERT_EQ(Apply.Err.rfind(Prefix, 0), 0u) << Apply.Err;
  // Only the first line is kept, without the "grelt: warning: " prefix.
  std::string Expected = Apply.Err.substr(Prefix.size(), Apply.Err.find('\n') - Prefix.size());
  // The page names settings by their labels, so each option in the line is replaced. For example,
  // "--height" becomes "Height".
  for (const auto& [Option, Label] : {std::pair{"--offset", "Offset"}, std::pair{"--height", "Height"}})
    Expected.replace(Expected.find(Option), std::string(Option).size(), Label);
  const auto Warning = [this](const std::string& Query) {
    const auto Answer = Get("/api/mesh?" + Query);
    EXPECT_TRUE(Answer && Answer->Status == 200) << Query;
    // Taking operator[] on the parsed non-const value yields null for a missing key, which the
    // last check relies on.
    return nlohmann::json::parse(ParseMeshAnswer(Answer->Body).Header)["warning"];
  };
  EXPECT_EQ(Warning("shape=torus&height=102&seed=2"), Expected);
  // A height of 24 does not pull the torus through itself, so no warning is expected.
  EXPECT_TRUE(Warning("shape=torus&height=24&seed=2").is_null());
}

TEST_F(ViewApi, ServesTheFixedFilesAndNothingElse) {
  struct TPath {
    std::string Target;
    int Status;
  };
  // The files on the list are served, and their neighbours from the same install are not. Parent
  // steps, raw or percent-encoded, and doubled or trailing slashes all get 404, because the path
  // is matched as sent.
  const TPath Paths[] = {
      {"/", 200},
      {"/index.html", 200},
      {"/view.js", 200},
      {"/view.css", 200},
      {"/api/rules", 200},
      {"/three/build/three.module.js", 200},
      {"/three/examples/jsm/controls/OrbitControls.js", 200},
      // Installed beside the served files, but not on the list.
      {"/three/build/three.min.js", 404},
      {"/three/examples/jsm/controls/TrackballControls.js", 404},
      {"/three/../../../../etc/passwd", 404},
      {"/three/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 404},
      {"/etc/passwd", 404},
      {"/api", 404},
      {"/api/mesh/", 404},
      {"//index.html", 404},
      {"/index.html/", 404},
      {"/nothing", 404},
  };
  for (const TPath& Path : Paths) {
    const auto Answer = Get(Path.Target);
    ASSERT_TRUE(Answer) << Path.Target;
    EXPECT_EQ(Answer->Status, Path.Status) << Path.Target;
  }
  // The served module must equal the installed file's bytes exactly.
  std::ifstream Three("/usr/share/javascript/three/build/three.module.js", std::ios::binary);
  const std::string Installed(std::istreambuf_iterator<char>(Three), {});
  EXPECT_EQ(Get("/three/build/three.module.js")->Body, Installed);
  EXPECT_NE(Get("/")->Body.find("<script type=\"module\" src=\"/view.js\">"), std::string::npos);

  // Only reading: other methods find nothing.
  EXPECT_EQ(Client()->Send(http::verb::post, "/api/mesh", {}, "shape=sphere")->Status, 404);
  EXPECT_EQ(Client()->Send(http::verb::delete_, "/index.html")->Status, 404);
}

TEST_F(ViewApi, RulesComeFromTheLibrarysRules) {
  const std::string Rules = Get("/api/rules")->Body;
  // Each fragment must appear verbatim, with its key order and number spelling, because find
  // matches exact substrings.
  for (const char* Part :
       {"{\"name\":\"height\",\"label\":\"Height\",\"min\":0,\"max\":128,\"step\":1,\"default\":2,\"start\":24}",
        "{\"name\":\"offset\",\"label\":\"Offset\",\"min\":-128,\"max\":128,\"step\":1,\"default\":0,\"start\":0}",
        "{\"name\":\"scale\",\"label\":\"Scale\",\"min\":1,\"max\":20,\"step\":1,\"default\":2,\"start\":2}",
        "{\"name\":\"persistence\",\"label\":\"Persistence\",\"min\":0.1,\"max\":0.9,\"step\":0.01,\"default\":0.65,\"start\":0.65}",
        "{\"name\":\"torus\",\"numU\":129,\"numV\":49,\"minU\":4,\"minV\":4}", "\"size\":{\"min\":2,\"max\":257}",
        "\"seed\":{\"min\":-2147483648,\"max\":4294967295,\"drawnMax\":2147483647}",
        "{\"name\":\"ply\",\"path\":\"/api/mesh.ply\"}", "{\"name\":\"settings\",\"path\":\"/api/settings.ini\"}"})
    EXPECT_NE(Rules.find(Part), std::string::npos) << Part;
}

TEST_F(ViewApi, AnswersOnlyToItsOwnHostNames) {
  // A foreign name with the right port and the right address with a wrong port are both refused
  // with 403. Only a known name with the server's port is answered.
  EXPECT_EQ(Client()->Get("/api/rules", {{"Host", "attacker.example:" + std::to_string(Port())}})->Status, 403);
  EXPECT_EQ(Client()->Get("/api/rules", {{"Host", "127.0.0.1:1"}})->Status, 403);
  EXPECT_EQ(Client()->Get("/api/rules", {{"Host", "localhost:" + std::to_string(Port())}})->Status, 200);
}

// Sends Request on a fresh connection and returns what comes back before
// the server closes it (or stops answering for longer than its deadline).
std::string RawExchange(int Port, const std::string& Request) {
  // A negative socket leaves Answer empty, which then fails the status-prefix check.
  const int Socket = ConnectLoopback(Port);
  std::string Answer;
  if (Socket >= 0) {
    // The server may stop reading part-way; what it answers still counts.
    // The sending side stays open: a client that closes it has gone.
    send(Socket, Request.data(), Request.size(), MSG_NOSIGNAL);
    const timeval Wait{30, 0};
    // Each recv waits at most 30 seconds. The loop ends on close (0), on an error, or on that
    // timeout (-1).
    setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Wait, sizeof Wait);
    char Buffer[4096];
    // Whatever arrives before the loop ends is returned as the answer.
    for (ssize_t Got; (Got = recv(Socket, Buffer, sizeof Buffer, 0)) > 0;) Answer.append(Buffer, Got);
    close(Socket);
  }
  return Answer;
}

TEST_F(ViewApi, OversizedRequestsAreRefusedAndTheServerGoesOn) {
  const std::string Host = HostLine(Port());
  struct TCase {
    const char* What;
    std::string Request;
    const char* Status;
  };
  std::string ManyHeaders = "GET /api/rules HTTP/1.1\r\n" + Host;
  // Each filler line is about 76 bytes, so 2000 of them make roughly 150 KB of headers.
  for (int Line = 0; Line < 2000; ++Line) ManyHeaders += "X-Filler-" + std::to_string(Line) + ": " + std::string(60, 'y') + "\r\n";
  const TCase Cases[] = {
      {"a long request line", "GET /api/mesh?shape=sphere&seed=" + std::string(20000, '1') + " HTTP/1.1\r\n" + Host + "\r\n",
       "HTTP/1.1 414"},
      {"a long header line", "GET /api/rules HTTP/1.1\r\n" + Host + "X-Filler: " + std::string(20000, 'y') + "\r\n\r\n",
       "HTTP/1.1 400"},
      {"headers beyond the request's budget", ManyHeaders + "\r\n", "HTTP/1.1 400"},
      {"a body announced beyond the limit",
       "POST /api/mesh HTTP/1.1\r\n" + Host + "Content-Length: 1048576\r\n\r\n" + std::string(1 << 20, 'x'),
       "HTTP/1.1 413"},
  };
  for (const TCase& Case : Cases) {
    const std::string Answer = RawExchange(Port(), Case.Request);
    // rfind from position 0 returning 0 means the answer starts with the expected status line.
    EXPECT_EQ(Answer.rfind(Case.Status, 0), 0u) << Case.What << ": " << Answer.substr(0, 200);
  }
  // A normal request after the oversized ones must still be answered, so the server keeps going.
  const auto After = Get(MeshTarget(Shapes[1]));
  ASSERT_TRUE(After);
  EXPECT_EQ(After->Status, 200);
}

// Many clients at once, with good and bad requests mixed: every answer is
// whole and right, the plug-in's calls never overlap (their results would
// differ), and the whole run is bounded in time.
// The mesh answer without its header, which holds the call's time.
std::string Arrays(const std::string& Body) {
  const TMeshAnswer Answer = ParseMeshAnswer(Body);
  // A cut-short answer gives an empty string, which never equals a whole expected answer.
  return Answer.Whole ? Body.substr(4 + Answer.Header.size()) : std::string();
}

TEST_F(ViewApi, ManyClientsAtOnceGetWholeAnswers) {
  // 24 clients sending 8 requests each make 192 requests in all.
  constexpr int Clients = 24;
  constexpr int RequestsEach = 8;
  std::map<std::string, std::string> Expected;
  std::vector<std::string> Targets;
  // Four shapes times seeds 1 and 2 make 8 targets. Their expected arrays are fetched one at a
  // time before any thread starts.
  for (const TShapeCase& Case : Shapes)
    for (const char* Seed : {"1", "2"}) {
      const std::string Target = std::string("/api/mesh?shape=") + Case.Shape + "&size=" + Case.Size + "&seed=" + Seed;
      const auto Answer = Get(Target);
      ASSERT_TRUE(Answer);
      ASSERT_EQ(Answer->Status, 200);
      Expected[Target] = Arrays(Answer->Body);
      Targets.push_back(Target);
    }
  const std::string Bad = "/api/mesh?shape=sphere&scale=21";
  // Scale 21 is outside 1 to 20. The single reference message is compared against every refusal.
  const std::string BadMessage = Get(Bad)->Body;

  std::atomic<int> Good = 0, Refused = 0, Wrong = 0;
  const auto Start = std::chrono::steady_clock::now();
  std::vector<std::thread> Threads;
  for (int C = 0; C < Clients; ++C)
    Threads.emplace_back([&, C] {
      const auto Session = Client();
      for (int R = 0; R < RequestsEach; ++R) {
        // For example, client 0's request 0 and client 3's request 2 are bad. Any 8 consecutive
        // values of C + R hold at least one multiple of 5, so every client sends at least one bad
        // request.
        const bool AskBad = (C + R) % 5 == 0;
        // With 8 targets, (C × 8 + R) mod 8 is just R. Every client therefore walks the targets in
        // the same order, and clients ask for the same mesh at the same moment.
        const std::string& Target = AskBad ? Bad : Targets[(C * RequestsEach + R) % Targets.size()];
        const auto Answer = Session->Get(Target);
        if (!Answer) {
          ++Wrong;
          ADD_FAILURE() << "no answer: " << Session->Error;
        } else if (AskBad) {
          (Answer->Status == 400 && Answer->Body == BadMessage ? Refused : Wrong)++;
        } else {
          (Answer->Status == 200 && Arrays(Answer->Body) == Expected.at(Target) ? Good : Wrong)++;
        }
      }
    });
  for (std::thread& Thread : Threads) Thread.join();
  const auto Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  EXPECT_EQ(Wrong, 0);
  // Every request must be counted as either good or refused, none lost.
  EXPECT_EQ(Good + Refused, Clients * RequestsEach);
  EXPECT_GT(Refused, 0);
  EXPECT_LT(Seconds, 120.0) << "the clients were not all answered in time";
}

// Stop before Serve must make Serve return without serving.
TEST(ViewServerLife, StopsBeforeServingAndRefusesATakenPort) {
  TViewSetup Setup = TestSetup();
  TViewServer First(Setup);
  First.Stop();
  First.Serve();  // returns at once: stopped before it began

  TRunningServer Running(Setup);
  // The second server is given the port the running one holds.
  Setup.Port = Running.Server.Port();
  try {
    TViewServer Second(Setup);
    ADD_FAILURE() << "a second server took port " << Setup.Port;
  } catch (const HostError& Error) {
    EXPECT_EQ(Error.ExitCode, ExitRuntime);
    EXPECT_NE(std::string(Error.what()).find("cannot listen on 127.0.0.1:" + std::to_string(Setup.Port)),
              std::string::npos);
  }
}

TEST(ViewServerLife, MissingThreeJsIsARuntimeError) {
  TViewSetup Setup = TestSetup();
  // Without the three.js folder the constructor must throw ExitRuntime, and the message must name
  // libjs-three.
  Setup.ThreeFolder = "/nonexistent/three";
  try {
    TViewServer Server(Setup);
    ADD_FAILURE() << "started without three.js";
  } catch (const HostError& Error) {
    EXPECT_EQ(Error.ExitCode, ExitRuntime);
    EXPECT_NE(std::string(Error.what()).find("libjs-three"), std::string::npos);
  }
}

}  // namespace
}  // namespace view
