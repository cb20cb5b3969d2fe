// White space as the settings reader and the number rules see it: the Unicode
// White_Space characters of the basic plane.
#pragma once

#include <string_view>

namespace framework {

constexpr bool IsWhiteSpace(char16_t c) noexcept {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without white space at either end.
constexpr std::u16string_view TrimWhiteSpace(std::u16string_view text) noexcept {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace framework
