#include "redis/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/Utf.h"

namespace redis {
namespace {

constexpr std::array<char32_t, 25> kWhiteSpace = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

// Every white space character is a complete, well-formed sequence whose first
// byte is never a continuation byte, so matching its encoding at either end of
// the bytes finds exactly the characters that decoding would find there.
const std::array<std::string, kWhiteSpace.size()>& Encodings() {
    static const auto encodings = [] {
        std::array<std::string, kWhiteSpace.size()> all;
        std::ranges::transform(kWhiteSpace, all.begin(), [](char32_t c) {
            return base::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c)));
        });
        return all;
    }();
    return encodings;
}

}  // namespace

bool IsWhiteSpace(char32_t c) { return std::ranges::find(kWhiteSpace, c) != kWhiteSpace.end(); }

std::string_view StripWhiteSpace(std::string_view utf8) {
    // An ASCII byte is a character by itself; only other bytes need the encodings.
    const auto matchAt = [](std::string_view text, unsigned char edge, bool front) -> std::size_t {
        if (edge < 0x80) return IsWhiteSpace(edge) ? 1 : 0;
        for (const auto& e : Encodings()) {
            if (front ? text.starts_with(e) : text.ends_with(e)) return e.size();
        }
        return 0;
    };
    while (!utf8.empty()) {
        const std::size_t n = matchAt(utf8, static_cast<unsigned char>(utf8.front()), true);
        if (n == 0) break;
        utf8.remove_prefix(n);
    }
    while (!utf8.empty()) {
        const std::size_t n = matchAt(utf8, static_cast<unsigned char>(utf8.back()), false);
        if (n == 0) break;
        utf8.remove_suffix(n);
    }
    return utf8;
}

}  // namespace redis
