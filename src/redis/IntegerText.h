// The one integer rule of the address text (keyword values and ports): white
// space around, an optional sign, decimal digits, culture-independent, 32-bit.
#pragma once

#include <optional>
#include <string_view>

namespace redis {

std::optional<int> ReadInteger(std::string_view text);

}  // namespace redis
