// The value of the tunnel keyword: the address of an HTTP proxy that the
// client opens its connections through, and the credentials it gives it.
#pragma once

#include <string>
#include <string_view>

#include "redis/Endpoint.h"

namespace redis {

struct TunnelAddress {
    // "" (no proxy), or "http://" and the proxy's endpoint text (host:port).
    std::string address;
    // "user:password" from the address's user info, percent-decoded; empty
    // when it has none. A secret: it goes to the proxy and nowhere else.
    std::string credentials;
};

// An empty value gives no proxy; otherwise the proxy's address, port 80 when
// none is given. Throws ConfigurationError; the messages echo the value with
// its user-info part masked.
TunnelAddress ReadTunnel(std::string_view value);

// What a connection needs to open its stream through the proxy.
struct HttpProxy {
    Endpoint endpoint;
    std::string credentials;  // as in TunnelAddress
};

}  // namespace redis
