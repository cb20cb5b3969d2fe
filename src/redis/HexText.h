// Hexadecimal digits as the address texts use them: in IPv6 groups and in the
// percent escapes of a URI's user info.
#pragma once

#include <string>
#include <string_view>

namespace redis {

// 0-15 for a hex digit of either case, -1 for anything else.
int HexDigitValue(char c);

// "%41" as "A"; a '%' without two hex digits after it stays as it is.
std::string PercentDecoded(std::string_view text);

}  // namespace redis
