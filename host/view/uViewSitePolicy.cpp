#include "view/uViewSitePolicy.h"

#include <string_view>

namespace {

// HTTP's own port, which a browser leaves out of the names it sends.
constexpr int SchemePort = 80;

// NAME, NAME:PORT, or NAME alone when PORT is the scheme's: this server.
bool NamesThisServer(std::string_view Text, int Port) {
  const std::size_t Colon = Text.rfind(':');
  const std::string_view Name = Colon == std::string_view::npos ? Text : Text.substr(0, Colon);
  if (Name != ViewLoopback && Name != "localhost") return false;
  if (Colon == std::string_view::npos) return Port == SchemePort;
  return Text.substr(Colon + 1) == std::to_string(Port);
}

}  // namespace

bool KnownHost(const std::string& Host, int Port) { return NamesThisServer(Host, Port); }

bool ForeignSite(const std::optional<std::string>& Origin, const std::optional<std::string>& FetchSite, int Port) {
  constexpr std::string_view Scheme = "http://";
  if (Origin && !(Origin->starts_with(Scheme) && NamesThisServer(std::string_view(*Origin).substr(Scheme.size()), Port)))
    return true;
  return FetchSite && *FetchSite != "same-origin" && *FetchSite != "none";
}
