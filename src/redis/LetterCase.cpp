#include "redis/LetterCase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/Utf.h"

namespace redis {
namespace {

// Characters first, first + stride, ... (count of them) map to themselves + delta.
struct UpperCaseRun {
    std::uint32_t first;
    std::int32_t count, stride, delta;
};

constexpr UpperCaseRun kRuns[] = {
#include "redis/UpperCaseRuns.inc"
};

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The UTF-16 text with every code point uppercased; surrogate pairs stay pairs
// because no mapping crosses between the planes.
std::u16string UpperCased(std::string_view utf8) {
    std::u16string text = base::Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair =
            unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (!pair) {
            text[i] = static_cast<char16_t>(SimpleUpperCase(unit));
            continue;
        }
        const char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        const char32_t upper = SimpleUpperCase(c) - 0x10000;
        text[i] = static_cast<char16_t>(0xD800 + (upper >> 10));
        text[++i] = static_cast<char16_t>(0xDC00 + (upper & 0x3FF));
    }
    return text;
}

}  // namespace

char32_t SimpleUpperCase(char32_t c) {
    const auto after = std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                                        [](char32_t value, const UpperCaseRun& run) { return value < run.first; });
    if (after == std::begin(kRuns)) return c;
    const UpperCaseRun& run = *std::prev(after);
    const std::uint32_t offset = c - run.first;
    if (offset % run.stride != 0 || offset / run.stride >= static_cast<std::uint32_t>(run.count)) return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // Nothing outside ASCII uppercases into it, nor the other way round, so a
    // text of ASCII only can equal nothing but ASCII, compared byte by byte.
    const auto ascii = [](std::string_view text) {
        return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (ascii(a) || ascii(b)) return ascii(a) && ascii(b) && EqualIgnoringAsciiCase(a, b);
    return UpperCased(a) == UpperCased(b);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::string AsciiUpperCase(std::string_view text) {
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), AsciiUpper);
    return upper;
}

}  // namespace redis
