// IP address text as endpoints read it: dotted-quad IPv4, and IPv6 in its
// RFC 4291 forms (one "::", an embedded IPv4 tail) with an optional %zone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace redis {

struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four
    std::string zone;                      // IPv6 only; compared exactly

    friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

// nullopt unless the whole text is one address (no brackets, no white space).
std::optional<IpAddress> ReadIpAddress(std::string_view text);

}  // namespace redis
