#include "redis/AbsoluteUri.h"

#include "redis/IpAddress.h"
#include "redis/RedisErrors.h"

namespace redis {
namespace {

[[noreturn]] void Invalid(const char* what) { throw ConfigurationError(std::string("Invalid URI: ") + what); }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A host name: letters, digits, "-._~", and any byte outside ASCII
// (international names). Nothing that would change how the host reads as an
// endpoint ('!' would make it a socket path).
bool IsHostCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || IsAlpha(c) || IsDigit(c) || std::string_view("-._~").find(c) != std::string_view::npos;
}

std::size_t SchemeLength(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(text.front())) return 0;
    for (const char c : text.substr(0, colon)) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return colon;
}

void ReadHostAndPort(std::string_view text, AbsoluteUri& uri) {
    std::string_view portText;
    bool hasPort = false;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) Invalid("The hostname could not be parsed.");
        const auto address = ReadIpAddress(text.substr(1, close - 1));
        if (!address || !address->v6 || !address->zone.empty()) Invalid("The hostname could not be parsed.");
        uri.host = std::string(text.substr(0, close + 1));
        text.remove_prefix(close + 1);
        if (!text.empty() && text.front() != ':') Invalid("The hostname could not be parsed.");
        hasPort = !text.empty();
        portText = text.substr(hasPort ? 1 : 0);
    } else {
        const std::size_t colon = text.find(':');
        uri.host = std::string(text.substr(0, colon));
        for (const char c : uri.host) {
            if (!IsHostCharacter(c)) Invalid("The hostname could not be parsed.");
        }
        hasPort = colon != std::string_view::npos;
        if (hasPort) portText = text.substr(colon + 1);
    }
    // An empty port after the ':' leaves the scheme's default.
    if (!hasPort || portText.empty()) return;
    int port = 0;
    for (const char c : portText) {
        if (!IsDigit(c)) Invalid("Invalid port specified.");
        port = port * 10 + (c - '0');
        if (port > 65535) Invalid("Invalid port specified.");
    }
    uri.port = port;
}

}  // namespace

AbsoluteUri ReadAbsoluteUri(std::string_view text) {
    const std::size_t schemeLength = SchemeLength(text);
    if (schemeLength == 0) Invalid("The format of the URI could not be determined.");
    AbsoluteUri uri;
    uri.scheme = std::string(text.substr(0, schemeLength));
    for (char& c : uri.scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view rest = text.substr(schemeLength + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            uri.userInfo = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        ReadHostAndPort(authority, uri);
    }
    // An http address names a network location, so it needs a host.
    if (uri.scheme == "http" && uri.host.empty()) {
        Invalid("The hostname could not be parsed.");
    }
    return uri;
}

}  // namespace redis
