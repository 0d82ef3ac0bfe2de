// What the built plug-in carries, read from the symbol tables: nothing that
// only the code that checks the call defines, and no module-level variable
// but the settings, the noise parameters and the one record the entry points
// keep between calls. What must not ship is found at test time: what
// src/reference/ and the guarded steps alone (tools/guard_batches) build and
// the call's own code does not. (That it exports the three entry points
// alone is tested with the entry points.)
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What `nm Options File` prints; empty if nm cannot run.
std::string NmOutput(const std::string& Options, const std::string& File) {
  const std::string Command = std::string("'") + GRELT_NM + "' " + Options + " '" + File + "' 2>/dev/null";
  std::string Out;
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    char Buffer[4096];
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Out.append(Buffer, Got);
    pclose(Pipe);
  }
  return Out;
}

// The names a file defines (an archive: any of its members), demangled.
std::set<std::string> DefinedNames(const std::string& File) {
  std::set<std::string> Names;
  std::istringstream Lines(NmOutput("-C --defined-only", File));
  for (std::string Line; std::getline(Lines, Line);) {
    // "<address> <type> <name>"; the name may hold spaces once demangled.
    // Archive member headers ("uFile.cpp.o:") and blank lines have no type.
    const std::size_t TypeAt = Line.find(' ');
    if (TypeAt == std::string::npos || TypeAt + 3 > Line.size() || Line[TypeAt + 2] != ' ') continue;
    Names.insert(Line.substr(TypeAt + 3));
  }
  return Names;
}

// The data objects a file defines in writable memory (.data, .bss and their
// thread-local forms; not the data made read-only after relocation), leaving
// out the toolchain's own (names starting with "__", the start-up files'
// bookkeeping, the exception personality's reference).
std::set<std::string> WritableObjects(const std::string& File) {
  std::set<std::string> Names;
  std::istringstream Lines(NmOutput("-C --defined-only -f sysv", File));
  for (std::string Line; std::getline(Lines, Line);) {
    std::vector<std::string> Fields;
    std::istringstream Parts(Line);
    for (std::string Field; std::getline(Parts, Field, '|');) Fields.push_back(Field);
    if (Fields.size() < 7) continue;
    auto Trimmed = [](std::string Text) {
      Text.erase(0, Text.find_first_not_of(' '));
      Text.erase(Text.find_last_not_of(' ') + 1);
      return Text;
    };
    const std::string Name = Trimmed(Fields[0]), Type = Trimmed(Fields[3]), Section = Trimmed(Fields[6]);
    if (Type != "OBJECT") continue;
    const bool Writable = (Section.rfind(".data", 0) == 0 && Section.rfind(".data.rel.ro", 0) != 0) ||
                          Section.rfind(".bss", 0) == 0 || Section.rfind(".tdata", 0) == 0 ||
                          Section.rfind(".tbss", 0) == 0;
    const bool Toolchain = Name.rfind("__", 0) == 0 || Name.rfind("completed.", 0) == 0 ||
                           Name.rfind("DW.ref.", 0) == 0;
    if (Writable && !Toolchain) Names.insert(Name);
  }
  return Names;
}

bool Stripped(const std::set<std::string>& Names) {
  for (const std::string& Name : Names)
    if (Name.rfind("Execute(", 0) == 0) return false;
  return true;
}

TEST(PluginSymbols, DefinesNothingOnlyTheCodeThatChecksItDefines) {
  const std::set<std::string> Plugin = DefinedNames(GRELT_PLUGIN_PATH);
  if (Stripped(Plugin)) GTEST_SKIP() << "the plug-in carries no symbol table";
  const std::set<std::string> Core = DefinedNames(GRELT_CORE_ARCHIVE);
  ASSERT_FALSE(Core.empty()) << "nm read nothing from " << GRELT_CORE_ARCHIVE;
  // What the checking code defines and the call's code does not: template
  // and inline code that both compile (the vector helpers, the standard
  // library) is the call's too.
  std::set<std::string> CheckingOnly;
  for (const char* Archive : {GRELT_REFERENCE_ARCHIVE, GRELT_GUARD_BATCHES_ARCHIVE})
    for (const std::string& Name : DefinedNames(Archive))
      if (Core.count(Name) == 0) CheckingOnly.insert(Name);
  ASSERT_GT(CheckingOnly.count("PerlinNoise_2D(double, double)"), 0u)
      << "the literal noise is not among what the reference form alone defines";
  ASSERT_GT(CheckingOnly.count("NormalizeBatchOn(TRoad, double*, double*, double*, int)"), 0u)
      << "the guarded steps alone are not among what the checking code defines";
  for (const std::string& Name : Plugin) EXPECT_EQ(CheckingOnly.count(Name), 0u) << "the plug-in defines " << Name;
}

// The settings file read whole is the stand-in host's and the tests'; the
// plug-in reads its file as a stream.
TEST(PluginSymbols, DefinesNoneOfTheWholeTextSettingsReader) {
  const std::set<std::string> Plugin = DefinedNames(GRELT_PLUGIN_PATH);
  if (Stripped(Plugin)) GTEST_SKIP() << "the plug-in carries no symbol table";
  ASSERT_GT(Plugin.count("RegLoad(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&, std::basic_string_view<char, std::char_traits<char> >)"), 0u)
      << "the settings reader is not where it was sought";
  for (const std::string& Name : Plugin)
    for (const char* Whole : {"IniLookup(", "SettingValuesInText(", "SettingsFromText("})
      EXPECT_NE(Name.rfind(Whole, 0), 0u) << "the plug-in defines " << Name;
}

// The settings (RegLoad writes them for Execute), the noise parameters
// (Execute stores them for whoever asks), and the entry points' record of
// what they keep from call to call; nothing else in the plug-in or in the
// library's internals holds state.
TEST(PluginSymbols, HoldsNoModuleStateButTheSettingsTheNoiseParametersAndTheEntryPointsRecord) {
  const std::set<std::string> Allowed = {"Height", "Offset", "Scale", "Persistence", "Seed", "Seamless",
                                         "NoiseFrequency", "NoisePersistence", "(anonymous namespace)::State"};
  const std::set<std::string> Plugin = WritableObjects(GRELT_PLUGIN_PATH);
  if (Stripped(DefinedNames(GRELT_PLUGIN_PATH))) GTEST_SKIP() << "the plug-in carries no symbol table";
  EXPECT_GT(Plugin.count("(anonymous namespace)::State"), 0u) << "the entry points' record is not where it was sought";
  for (const std::string& File : {std::string(GRELT_PLUGIN_PATH), std::string(GRELT_CORE_ARCHIVE)})
    for (const std::string& Name : WritableObjects(File))
      EXPECT_GT(Allowed.count(Name), 0u) << File << " holds the module-level variable " << Name;
}

}  // namespace
