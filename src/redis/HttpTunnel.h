// The value of the tunnel keyword: the address of an HTTP proxy that the
// client connects through.
#pragma once

#include <string>
#include <string_view>

namespace redis {

// "" (no proxy) for an empty value, else "http://" and the proxy's endpoint
// text (host:port, port 80 when none is given). Throws ConfigurationError;
// the messages echo the value with its user-info part masked.
std::string ReadTunnel(std::string_view value);

}  // namespace redis
