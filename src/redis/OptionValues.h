// Readers of the address text's value kinds; each gives nullopt for a value
// that does not read (the keyword table words the message).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis/ConnectionConfiguration.h"

namespace redis {

// true/false, yes/no, on/off in any letter case; 1/0.
std::optional<bool> ReadBoolean(std::string_view value);
// Two to four dotted non-negative numbers, or one number n standing for n.0.
std::optional<ServerVersion> ReadVersion(std::string_view value);
// None, Twemproxy or Envoyproxy in any letter case.
std::optional<ProxyKind> ReadProxyKind(std::string_view value);
// TLS protocol version names separated by '|' or ','; the names as spelt here.
std::optional<std::vector<std::string>> ReadSslProtocols(std::string_view value);
// 2, 3, Resp2 or Resp3 in any letter case.
std::optional<Protocol> ReadProtocol(std::string_view value);

}  // namespace redis
