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
    const auto& encodings = Encodings();
    for (bool stripped = true; stripped && !utf8.empty();) {
        stripped = false;
        for (const auto& e : encodings) {
            if (utf8.starts_with(e)) {
                utf8.remove_prefix(e.size());
                stripped = true;
            }
            if (utf8.ends_with(e)) {
                utf8.remove_suffix(e.size());
                stripped = true;
            }
        }
    }
    return utf8;
}

}  // namespace redis
