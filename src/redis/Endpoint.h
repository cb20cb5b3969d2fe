// One server address: a host name, an IP address or a local socket path, with a
// port (0: none given).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace redis {

enum class EndpointKind { Name, IPv4, IPv6, Socket };

struct Endpoint {
    EndpointKind kind = EndpointKind::Name;
    std::string host;  // UTF-8, exactly as cut from the text (IPv6 without brackets); the path for a socket
    int port = 0;

    // Same kind and port, and the same host: addresses by their value, names
    // ignoring letter case, socket paths byte for byte.
    friend bool operator==(const Endpoint& a, const Endpoint& b);
    // host:port, [host]:port (IPv6, and any host that would not read back
    // otherwise), or !path; ParseEndpoint reads it back as an equal endpoint.
    std::string ToString() const;
};

// Reads an endpoint text. nullopt when the text is no endpoint; a port outside
// 0..65535 throws ConfigurationError.
std::optional<Endpoint> ParseEndpoint(std::string_view text);

}  // namespace redis
