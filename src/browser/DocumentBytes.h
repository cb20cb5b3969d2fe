// A value's text as the bytes that a document of a given code page takes in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace browser {

// The text in the document's code page (0: the system's ANSI code page):
// UTF-8 for 65001 and for any code page the system cannot convert to; best-fit
// characters, or '?', where the page has no exact one. The bytes end with one
// zero byte that size() does not count (the string's own terminator), as the
// editing component's insertion wants them.
std::string DocumentBytes(std::u16string_view text, std::uint32_t codePage);

}  // namespace browser
