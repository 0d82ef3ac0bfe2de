/*
 * Builds the map of served files once. Each built-in page file goes under "/" plus its name, and
 * "/" is a second entry that shares index.html's bytes. The two three.js files are read from
 * ThreeFolder under "/three/", and every file is typed by the ending of its name.
 */
#include "view/uViewFiles.h"

#include <fstream>
#include <iterator>

#include "base/uHostError.h"
#include "view/uViewPage.h"

namespace {

// three.js as Debian installs it: the module and its orbit controls, which
// import the module by this relative path.
constexpr const char* ThreeFiles[] = {"build/three.module.js", "examples/jsm/controls/OrbitControls.js"};

const char* TypeOf(const std::string& Name) {
  if (Name.ends_with(".html")) return "text/html; charset=utf-8";
  if (Name.ends_with(".css")) return "text/css; charset=utf-8";
  // Anything that is not .html or .css is served as JavaScript, which covers the page's script and
  // both three.js files.
  return "text/javascript; charset=utf-8";
}

std::string ReadWhole(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In.is_open()) RuntimeError("three.js not found at " + Path + " (Debian package libjs-three)");
  std::string Bytes(std::istreambuf_iterator<char>(In), {});
  // An empty file is refused, as is a failed read.
  if (In.bad() || Bytes.empty()) RuntimeError("cannot read " + Path);
  return Bytes;
}

}  // namespace

std::map<std::string, TViewFile> ViewFiles(const std::string& ThreeFolder) {
  std::map<std::string, TViewFile> Files;
  for (std::size_t At = 0; At < PageFileCount; ++At) {
    const std::string Name = PageFiles[At].Name;
    Files["/" + Name] = {TypeOf(Name), std::make_shared<const std::string>(PageFiles[At].Text)};
  }
  Files["/"] = Files.at("/index.html");
  for (const char* Name : ThreeFiles)
    Files[std::string("/three/") + Name] = {TypeOf(Name),
                                            std::make_shared<const std::string>(ReadWhole(ThreeFolder + "/" + Name))};
  return Files;
}
