// Who may use the preview: the names a browser gives this server, and the
// pages a request comes from. Plain header values in, a verdict out.
#pragma once

#include <optional>
#include <string>

// The name the server answers to: "127.0.0.1".
inline constexpr const char* ViewLoopback = "127.0.0.1";

// A browser names the server as 127.0.0.1:PORT or localhost:PORT, and
// without ":PORT" when PORT is 80, HTTP's own; any other Host means a page of
// some other site reached it through a name of its own (DNS rebinding).
bool KnownHost(const std::string& Host, int Port);

// A browser says where a request comes from: an Origin other than this
// server's (http:// and a name KnownHost takes), or a Sec-Fetch-Site other than the page itself or the user
// (address bar, bookmark), is a page of another site, which must not make
// the server work even though it cannot read the answer. Each header is
// nothing when the request lacks it.
bool ForeignSite(const std::optional<std::string>& Origin, const std::optional<std::string>& FetchSite, int Port);
