#include "base/Utf.h"

#include <cstdint>
#include <cstring>

namespace base {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Runs of ASCII go eight bytes (or four code units) at a time: values of a
// hundred megabytes are mostly such runs.
constexpr std::uint64_t kHighBitOfEachByte = 0x8080808080808080u;
constexpr std::uint64_t kNonAsciiBitsOfEachUnit = 0xFF80FF80FF80FF80u;

std::uint64_t Load64(const void* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) {
    // No sequence gives more code units than it has bytes.
    std::u16string out(bytes.size(), u'\0');
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && (Load64(p + i) & kHighBitOfEachByte) == 0) {
            for (int k = 0; k < 8; ++k) *o++ = p[i + k];
            i += 8;
            continue;
        }
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            *o++ = b0;
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which rules out
        // overlong forms, surrogates and values above U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0) low = 0xA0;
            if (b0 == 0xED) high = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) low = 0x90;
            if (b0 == 0xF4) high = 0x8F;
        } else {
            *o++ = kReplacement;
            ++i;
            continue;
        }
        std::size_t taken = 1;
        bool valid = true;
        while (taken < length) {
            if (i + taken >= n) {
                valid = false;
                break;
            }
            const unsigned char b = p[i + taken];
            const bool inRange = taken == 1 ? (b >= low && b <= high) : IsContinuation(b);
            if (!inRange) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            ++taken;
        }
        // A broken sequence is replaced as a whole, up to the byte that broke it.
        if (!valid) {
            *o++ = kReplacement;
        } else if (cp < 0x10000) {
            *o++ = static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        i += taken;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::optional<std::u16string> Utf8ToUtf16IfPresent(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    return Utf8ToUtf16(std::string_view(*bytes));
}

std::string Utf16ToUtf8(std::u16string_view text) {
    // Measured first, so that a large text is written once into a string of
    // its exact size.
    const std::size_t n = text.size();
    std::size_t length = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
            length += 4;
            ++i;
        } else {
            length += 3;  // the unit itself, or U+FFFD for an unpaired surrogate
        }
    }
    std::string out(length, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 4 <= n && (Load64(text.data() + i) & kNonAsciiBitsOfEachUnit) == 0) {
            for (int k = 0; k < 4; ++k) *o++ = static_cast<char>(text[i + k]);
            i += 3;
            continue;
        }
        char32_t cp = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace base
