// Numbers as text under a culture's conventions: the settings file's writer and
// reader use these, so that what one writes the other reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Culture.h"

namespace framework {

// The shortest text that reads back as the same number, in the general form:
// plain digits for decimal exponents from -4 to 14 ("2.5", "0.0001",
// "100000000000000"), otherwise one digit, the fraction and an exponent of at
// least two digits ("1E+15", "1.5E-05"); the culture's decimal separator and signs.
std::u16string FloatingPointText(double value, const platform::NumberConventions& numbers);

// A 32-bit signed integer: white space around it, an optional leading sign,
// decimal digits only. Out of range, or anything else: nullopt.
std::optional<std::int32_t> ReadInteger(std::u16string_view text, const platform::NumberConventions& numbers);

// A floating-point number: white space around it, an optional leading sign,
// digits with group separators after the first digit of the integer part, an
// optional decimal separator with fraction digits, an optional exponent ("e" or
// "E", an optional sign, digits). A magnitude beyond the largest double is no
// number; one below the smallest reads as zero.
std::optional<double> ReadFloatingPoint(std::u16string_view text, const platform::NumberConventions& numbers);

}  // namespace framework
