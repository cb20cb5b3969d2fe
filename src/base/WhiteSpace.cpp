#include "base/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/Utf.h"

namespace base {
namespace {

// Every white space character is a complete, well-formed sequence whose first
// byte is never a continuation byte, so matching its encoding at either end of
// the bytes finds exactly the characters that decoding would find there.
const std::array<std::string, kWhiteSpaceCharacters.size()>& Encodings() {
    static const auto encodings = [] {
        std::array<std::string, kWhiteSpaceCharacters.size()> all;
        std::ranges::transform(kWhiteSpaceCharacters, all.begin(),
                               [](char16_t c) { return Utf16ToUtf8(std::u16string(1, c)); });
        return all;
    }();
    return encodings;
}

}  // namespace

std::string_view TrimWhiteSpace(std::string_view utf8) {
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

}  // namespace base
