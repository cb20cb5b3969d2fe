#include "redis/HttpTunnel.h"

#include "redis/AbsoluteUri.h"
#include "redis/Endpoint.h"
#include "redis/HexText.h"
#include "redis/RedisErrors.h"
#include "redis/SecretMask.h"

namespace redis {
namespace {

// User name and password are decoded apart: an escaped ':' belongs to the name.
std::string Credentials(std::string_view userInfo) {
    if (userInfo.empty()) return {};
    const std::size_t colon = userInfo.find(':');
    if (colon == std::string_view::npos) return PercentDecoded(userInfo) + ":";
    return PercentDecoded(userInfo.substr(0, colon)) + ":" + PercentDecoded(userInfo.substr(colon + 1));
}

}  // namespace

TunnelAddress ReadTunnel(std::string_view value) {
    if (value.empty()) return {};
    std::string address(value);
    // "http:host:port" is an older spelling of "http://host:port".
    if (address.starts_with("http:") && address.compare(5, 2, "//") != 0) address.insert(5, "//");
    const AbsoluteUri uri = ReadAbsoluteUri(address);
    if (uri.scheme != "http") throw ConfigurationError("Tunnel cannot be parsed: " + MaskUserInfo(address));
    const std::string endpointText = uri.host + ":" + std::to_string(uri.port.value_or(80));
    if (!ParseEndpoint(endpointText)) {
        throw ConfigurationError("HTTP tunnel cannot be parsed: " + MaskUserInfo(address));
    }
    return {"http://" + endpointText, Credentials(uri.userInfo)};
}

}  // namespace redis
