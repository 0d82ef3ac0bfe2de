// What the built plug-in carries: its symbol table defines no part of the
// reference form, nor the test-only and dead code that once rode along. (That
// it exports the three entry points alone is tested with the entry points.)
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// The lines `nm Options` prints for the plug-in; empty if nm cannot run.
std::string NmOutput(const std::string& Options) {
  const std::string Command = std::string("'") + GRELT_NM + "' " + Options + " '" + GRELT_PLUGIN_PATH + "' 2>/dev/null";
  std::string Out;
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    char Buffer[4096];
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Out.append(Buffer, Got);
    pclose(Pipe);
  }
  return Out;
}

// The names on nm's lines whose type letter is in Types.
std::set<std::string> NamesOfType(const std::string& Listing, const std::string& Types) {
  std::set<std::string> Names;
  std::istringstream Lines(Listing);
  for (std::string Line; std::getline(Lines, Line);) {
    // "<address> <type> <name>"; the name may hold spaces once demangled.
    const std::size_t TypeAt = Line.find(' ');
    if (TypeAt == std::string::npos || TypeAt + 3 > Line.size()) continue;
    if (Types.find(Line[TypeAt + 1]) != std::string::npos) Names.insert(Line.substr(TypeAt + 3));
  }
  return Names;
}

TEST(PluginSymbols, DefinesNoReferenceFormNorTestOnlyCode) {
  const std::string Listing = NmOutput("-C --defined-only");
  const std::set<std::string> Names = NamesOfType(Listing, "TtWwDdBbRrVv");
  // A stripped plug-in lists nothing to check; the call itself is always there.
  bool HasExecute = false;
  for (const std::string& Name : Names) HasExecute |= Name.rfind("Execute(", 0) == 0;
  if (!HasExecute) GTEST_SKIP() << "the plug-in carries no symbol table";

  // Functions by the name before their parameter list, data by the whole name.
  const char* const Functions[] = {
      "Noise",  // the literal noise
      "SmoothedNoise1", "Interpolate", "InterpolatedNoise", "PerlinNoise_2D",
      "LatticeNoise", "LatticeBlend",                          // the lattice read point by point
      "NormalizeBatch", "NormalizeBatchOn", "SumNormalizeOn",  // the guarded steps alone
      "lanes_avx512::NormalizeLanes", "lanes_avx2::NormalizeLanes",
      "lanes_avx512::SumNormalizeLanes", "lanes_avx2::SumNormalizeLanes",
      "BuildNormals", "ReleaseNormals", "DisplacementPass",    // the normals as tables
      "LiteralBuildNormals", "LiteralBuildNormalsCellsOnce", "LiteralExecute",
  };
  const char* const Data[] = {"VertexNormals", "FaceNormals", "LatticeAxisStride"};
  for (const std::string& Name : Names) {
    for (const char* Function : Functions)
      EXPECT_NE(Name.rfind(std::string(Function) + "(", 0), 0u) << "the plug-in defines " << Name;
    for (const char* Item : Data) EXPECT_NE(Name, Item) << "the plug-in defines " << Name;
  }
}

}  // namespace
