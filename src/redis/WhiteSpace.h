// White space (base/WhiteSpace.h) stripped from UTF-8 text without decoding it.
#pragma once

#include <string_view>

namespace redis {

// The text without leading and trailing white space; a view into the same bytes.
std::string_view StripWhiteSpace(std::string_view utf8);

}  // namespace redis
