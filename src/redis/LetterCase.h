// Letter case rules of the address text: keywords and command names are ASCII
// and compare ignoring ASCII case; host names compare ignoring the case of any
// letter (simple Unicode uppercase, code point by code point).
#pragma once

#include <string>
#include <string_view>

namespace redis {

// The simple uppercase mapping; a character outside ASCII never maps into it.
char32_t SimpleUpperCase(char32_t c);

// UTF-8 texts equal once both are uppercased; malformed bytes compare as U+FFFD.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
std::string AsciiUpperCase(std::string_view text);

}  // namespace redis
