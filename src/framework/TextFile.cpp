#include "framework/TextFile.h"

#include <algorithm>

#include "base/Utf.h"

namespace framework {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

enum class Encoding { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

struct Mark {
    Encoding encoding;
    std::span<const std::uint8_t> bytes;
};

constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kUtf32LeMark[] = {0xFF, 0xFE, 0x00, 0x00};
constexpr std::uint8_t kUtf32BeMark[] = {0x00, 0x00, 0xFE, 0xFF};
constexpr std::uint8_t kUtf16LeMark[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BeMark[] = {0xFE, 0xFF};

// UTF-32 little-endian before UTF-16 little-endian: its mark begins with the other's.
constexpr Mark kMarks[] = {
    {Encoding::Utf8, kUtf8Mark},       {Encoding::Utf32Le, kUtf32LeMark}, {Encoding::Utf32Be, kUtf32BeMark},
    {Encoding::Utf16Le, kUtf16LeMark}, {Encoding::Utf16Be, kUtf16BeMark},
};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) -> char16_t {
        const std::uint8_t first = bytes[2 * i], second = bytes[2 * i + 1];
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            text.push_back(unit);
            text.push_back(unitAt(++i));
        } else {
            text.push_back(IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
        }
    }
    if (bytes.size() % 2 != 0) text.push_back(kReplacement);  // a unit cut short
    return text;
}

std::u16string DecodeUtf32(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 4 + 1);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const std::uint8_t* b = &bytes[i];
        const char32_t c = bigEndian ? (char32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]
                                     : (char32_t{b[3]} << 24) | (b[2] << 16) | (b[1] << 8) | b[0];
        if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            text.push_back(kReplacement);
        } else if (c >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(c));
        }
    }
    if (bytes.size() % 4 != 0) text.push_back(kReplacement);
    return text;
}

}  // namespace

std::u16string DecodeText(std::span<const std::uint8_t> bytes) {
    Encoding encoding = Encoding::Utf8;
    for (const Mark& mark : kMarks) {
        if (StartsWith(bytes, mark.bytes)) {
            encoding = mark.encoding;
            bytes = bytes.subspan(mark.bytes.size());
            break;
        }
    }
    switch (encoding) {
        case Encoding::Utf16Le:
            return DecodeUtf16(bytes, false);
        case Encoding::Utf16Be:
            return DecodeUtf16(bytes, true);
        case Encoding::Utf32Le:
            return DecodeUtf32(bytes, false);
        case Encoding::Utf32Be:
            return DecodeUtf32(bytes, true);
        case Encoding::Utf8:
            break;
    }
    return base::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
    }
    return lines;
}

}  // namespace framework
