#include "view/uViewSitePolicy.h"

bool KnownHost(const std::string& Host, int Port) {
  const std::size_t Colon = Host.rfind(':');
  if (Colon == std::string::npos || Host.substr(Colon + 1) != std::to_string(Port)) return false;
  return Host.compare(0, Colon, ViewLoopback) == 0 || Host.compare(0, Colon, "localhost") == 0;
}

bool ForeignSite(const std::optional<std::string>& Origin, const std::optional<std::string>& FetchSite, int Port) {
  if (Origin) {
    const std::string Suffix = std::string(":").append(std::to_string(Port));
    const std::string Own = std::string("http://").append(ViewLoopback).append(Suffix);
    if (*Origin != Own && *Origin != std::string("http://localhost").append(Suffix)) return true;
  }
  return FetchSite && *FetchSite != "same-origin" && *FetchSite != "none";
}
