// The address reader of the tunnel keyword: an absolute URI in the generic
// syntax (scheme, optional authority, anything after it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace redis {

struct AbsoluteUri {
    std::string scheme;    // lower case
    std::string userInfo;  // what the authority has before its last '@', as written
    std::string host;      // empty without an authority; an IPv6 address keeps its brackets
    std::optional<int> port;
};

// Throws ConfigurationError in the reader's own "Invalid URI: ..." wording; it
// never echoes the text, which may hold credentials.
AbsoluteUri ReadAbsoluteUri(std::string_view text);

}  // namespace redis
