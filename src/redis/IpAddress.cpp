#include "redis/IpAddress.h"

#include <algorithm>
#include <vector>

#include "redis/HexText.h"

namespace redis {
namespace {

// Four decimal parts 0..255 without leading zeros, as inet_pton reads them.
bool ReadIpv4(std::string_view text, std::uint8_t* out) {
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + (text[digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text.front() == '0')) return false;
        out[part] = static_cast<std::uint8_t>(value);
        text.remove_prefix(digits);
    }
    return text.empty();
}

// Colon-separated groups of one to four hex digits; the last may be an IPv4
// tail (worth two groups) when tailAllowed. An empty text has no groups.
bool ReadGroups(std::string_view text, bool tailAllowed, std::vector<std::uint8_t>& out) {
    if (text.empty()) return true;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view group = text.substr(0, colon);
        if (colon == std::string_view::npos && tailAllowed && group.find('.') != std::string_view::npos) {
            std::uint8_t v4[4];
            if (!ReadIpv4(group, v4)) return false;
            out.insert(out.end(), v4, v4 + 4);
            return true;
        }
        if (group.empty() || group.size() > 4) return false;
        int value = 0;
        for (const char c : group) {
            const int digit = HexDigitValue(c);
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        out.push_back(static_cast<std::uint8_t>(value >> 8));
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        if (colon == std::string_view::npos) return true;
        text.remove_prefix(colon + 1);
    }
}

bool ReadIpv6(std::string_view text, std::array<std::uint8_t, 16>& out) {
    const std::size_t gap = text.find("::");
    std::vector<std::uint8_t> head, tail;
    if (gap == std::string_view::npos) {
        if (!ReadGroups(text, true, head) || head.size() != 16) return false;
        std::ranges::copy(head, out.begin());
        return true;
    }
    const std::string_view before = text.substr(0, gap), after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return false;
    // "1:::2" would read as "1::" and ":2"; a group never starts with ':'.
    if (after.starts_with(':')) return false;
    if (!ReadGroups(before, false, head) || !ReadGroups(after, true, tail)) return false;
    if (head.size() + tail.size() > 14) return false;
    out.fill(0);
    std::ranges::copy(head, out.begin());
    std::ranges::copy(tail, out.end() - static_cast<std::ptrdiff_t>(tail.size()));
    return true;
}

}  // namespace

std::optional<IpAddress> ReadIpAddress(std::string_view text) {
    IpAddress address;
    if (ReadIpv4(text, address.bytes.data())) return address;
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos) {
        address.zone = std::string(text.substr(percent + 1));
        if (address.zone.empty()) return std::nullopt;
        text = text.substr(0, percent);
    }
    if (!ReadIpv6(text, address.bytes)) return std::nullopt;
    address.v6 = true;
    return address;
}

}  // namespace redis
