// Every file the preview serves, by request path, read into memory once at
// start: the page built into the tool and three.js from Debian's package.
#pragma once

#include <map>
#include <memory>
#include <string>

struct TViewFile {
  const char* Type;  // the Content-Type
  std::shared_ptr<const std::string> Bytes;
};

// The page's files ("/", "/index.html", "/view.js", "/view.css") and
// three.js's module and orbit controls under "/three/". A runtime HostError
// when three.js is not in ThreeFolder.
std::map<std::string, TViewFile> ViewFiles(const std::string& ThreeFolder);
