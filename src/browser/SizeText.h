// The Size cell: the server's memory usage for a key, in B, KB or MB (powers of
// 1024), with two decimals and the culture's decimal separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Culture.h"

namespace redis {
class Reply;
}

namespace browser {

// An integer reply in units; any other reply as its text unchanged (nil: empty).
std::u16string SizeText(const redis::Reply& memoryUsage, const platform::NumberConventions& numbers);

// n < 1024: "n.00 B"; else k = n / 1024: "k KB", or "k/1024 MB" when k > 1024.
std::u16string ByteSizeText(std::int64_t bytes, const platform::NumberConventions& numbers);

// The pattern "0.00": at least one integer digit, no group separators, exactly
// two decimals, a value exactly halfway rounded away from zero.
std::u16string TwoDecimals(double value, const platform::NumberConventions& numbers);

}  // namespace browser
