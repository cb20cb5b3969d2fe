// A text file's content as the settings reader sees it: decoded by its
// byte-order mark (UTF-8 without one) and cut into lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// UTF-8, or the encoding a leading byte-order mark names (UTF-8, UTF-16 or
// UTF-32, either byte order); the mark is not part of the text. Whatever cannot
// be decoded reads as U+FFFD, so decoding never fails.
std::u16string DecodeText(std::span<const std::uint8_t> bytes);

// Lines end at CR LF, a lone LF or a lone CR; a last line without an end is a
// line too, and a final line end starts no further line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

}  // namespace framework
