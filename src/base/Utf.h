// Conversions between UTF-8 bytes and UTF-16 text: the one decoder of the project.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Decodes UTF-8; each maximal invalid subsequence becomes one U+FFFD (the
// Unicode recommendation), so decoding never fails.
std::u16string Utf8ToUtf16(std::string_view bytes);

// Absent bytes give absent text; present bytes always decode.
std::optional<std::u16string> Utf8ToUtf16IfPresent(const std::optional<std::string>& bytes);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// ASCII-only text from literals and numbers, widened code unit by code unit.
std::u16string Widen(std::string_view ascii);

}  // namespace base
