// White space as the address text knows it: the Unicode White_Space
// characters, recognised in UTF-8 text without decoding it.
#pragma once

#include <string_view>

namespace redis {

bool IsWhiteSpace(char32_t c);

// The text without leading and trailing white space; a view into the same bytes.
std::string_view StripWhiteSpace(std::string_view utf8);

}  // namespace redis
