// White space as the project means it everywhere: the Unicode White_Space
// characters (all in the basic plane), in UTF-16 and in UTF-8 text alike.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace base {

inline constexpr std::array<char16_t, 25> kWhiteSpaceCharacters = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

constexpr bool IsWhiteSpace(char32_t c) noexcept {
    return std::find(kWhiteSpaceCharacters.begin(), kWhiteSpaceCharacters.end(), c) != kWhiteSpaceCharacters.end();
}

// The text without white space at either end.
constexpr std::u16string_view TrimWhiteSpace(std::u16string_view text) noexcept {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The same for UTF-8 text, matched without decoding it; a view into the same bytes.
std::string_view TrimWhiteSpace(std::string_view utf8);

}  // namespace base
