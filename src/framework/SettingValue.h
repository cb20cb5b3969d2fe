// A value text of the settings file as the reader converts it, and how each
// kind of setting takes a value text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/Failure.h"
#include "platform/Culture.h"

namespace framework {

// A line or a value of the settings file that the reader cannot take.
CORVANE_FAILURE_KIND(ArgumentException, base::Failure);

using ConvertedValue = std::variant<std::int32_t, double, bool, std::u16string>;

// The first that accepts the text: a 32-bit integer, a floating-point number,
// "true" or "false" in any letter case; otherwise the text itself. The
// conversion never falls back: a text that reads as a number stays a number.
ConvertedValue ConvertValueText(std::u16string_view text, const platform::NumberConventions& numbers);

// The full type name of a converted value, as the conversion failure names it.
std::string_view TypeNameOf(const ConvertedValue& value);

// "Object of type '{0}' cannot be converted to type '{1}'."
ArgumentException ConversionFailure(std::string_view from, std::string_view to);

// What a kind of setting is called, how its value is written, and how it
// takes a value text of the file.
template <class Value>
struct SettingKind;

template <>
struct SettingKind<std::u16string> {
    static constexpr std::string_view kTypeName = "std::u16string";
    static std::u16string ValueText(const std::u16string& value, const platform::NumberConventions&) { return value; }
    // The value text as written: an address such as "192.168.1.20" stays an
    // address wherever the culture's separators would make it a number.
    static std::u16string FromValueText(std::u16string_view text, const platform::NumberConventions&) {
        return std::u16string(text);
    }
};

template <>
struct SettingKind<double> {
    static constexpr std::string_view kTypeName = "double";
    static std::u16string ValueText(double value, const platform::NumberConventions& numbers);
    // The text converted in the reader's order: a floating-point number, or an
    // integer as the equal floating-point number; a truth value or a text is
    // the conversion failure.
    static double FromValueText(std::u16string_view text, const platform::NumberConventions& numbers);
};

}  // namespace framework
