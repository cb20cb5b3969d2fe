#include "redis/Endpoint.h"

#include "redis/IntegerText.h"
#include "redis/IpAddress.h"
#include "redis/LetterCase.h"
#include "redis/RedisErrors.h"

namespace redis {
namespace {

struct Cut {
    std::string_view host;
    std::optional<std::string_view> port;
};

// Host and port text, split at the last ':' unless that ':' belongs to an
// address: a bracketed IPv6 address, or a bare one (several ':', no brackets).
Cut CutHostAndPort(std::string_view text) {
    const std::size_t separator = text.rfind(':');
    if (separator == std::string_view::npos || separator == 0) return {text, std::nullopt};
    const std::size_t bracket = text.rfind(']');
    if (bracket != std::string_view::npos && bracket > 0) {
        const std::string_view host = text.substr(1, bracket - 1);
        if (separator > bracket) return {host, text.substr(separator + 1)};
        return {host, std::nullopt};
    }
    if (text.find(':') == separator) return {text.substr(0, separator), text.substr(separator + 1)};
    return {text, std::nullopt};
}

bool NeedsBrackets(const Endpoint& e) {
    return e.kind == EndpointKind::IPv6 || e.host.empty() || e.host.front() == '!' ||
           e.host.find_first_of(":]") != std::string::npos;
}

}  // namespace

std::optional<Endpoint> ParseEndpoint(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '!') {
        if (text.size() == 1) return std::nullopt;
        return Endpoint{EndpointKind::Socket, std::string(text.substr(1)), 0};
    }
    const Cut cut = CutHostAndPort(text);
    int port = 0;
    if (cut.port) {
        const std::optional<int> read = ReadInteger(*cut.port);
        if (!read) return std::nullopt;
        port = *read;
    }
    if (port < 0 || port > 65535) {
        throw ConfigurationError("Specified argument was out of the range of valid values. (Parameter 'port')");
    }
    EndpointKind kind = EndpointKind::Name;
    if (const auto address = ReadIpAddress(cut.host)) kind = address->v6 ? EndpointKind::IPv6 : EndpointKind::IPv4;
    return Endpoint{kind, std::string(cut.host), port};
}

bool operator==(const Endpoint& a, const Endpoint& b) {
    if (a.kind != b.kind || a.port != b.port) return false;
    switch (a.kind) {
        case EndpointKind::Name:
            return EqualIgnoringCase(a.host, b.host);
        case EndpointKind::Socket:
            return a.host == b.host;
        case EndpointKind::IPv4:
        case EndpointKind::IPv6: {
            // Endpoints made by hand may carry a host that is no address; those
            // compare by their text.
            const auto x = ReadIpAddress(a.host), y = ReadIpAddress(b.host);
            return x && y ? *x == *y : a.host == b.host;
        }
    }
    return false;
}

std::string Endpoint::ToString() const {
    std::string text;
    if (kind == EndpointKind::Socket) return text.append("!").append(host);
    if (NeedsBrackets(*this)) {
        text.append("[").append(host).append("]");
    } else {
        text.append(host);
    }
    return text.append(":").append(std::to_string(port));
}

}  // namespace redis
