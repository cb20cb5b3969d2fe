// A value text of the settings file as the reader converts it, and what each
// kind of setting accepts of the result.
#pragma once

#include <cstdint>
#include <optional>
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

// What a kind of setting is called, how its value is written, and which
// converted values it takes.
template <class Value>
struct SettingKind;

template <>
struct SettingKind<std::u16string> {
    static constexpr std::string_view kTypeName = "std::u16string";
    static std::u16string ValueText(const std::u16string& value, const platform::NumberConventions&) { return value; }
    // Only a text: a number or a truth value is not one.
    static std::optional<std::u16string> Accept(const ConvertedValue& value);
};

template <>
struct SettingKind<double> {
    static constexpr std::string_view kTypeName = "double";
    static std::u16string ValueText(double value, const platform::NumberConventions& numbers);
    // A floating-point number, or an integer as the equal floating-point number.
    static std::optional<double> Accept(const ConvertedValue& value);
};

// The value as the setting takes it, or the conversion failure.
template <class Value>
Value AcceptAs(const ConvertedValue& value) {
    if (std::optional<Value> accepted = SettingKind<Value>::Accept(value)) return std::move(*accepted);
    throw ConversionFailure(TypeNameOf(value), SettingKind<Value>::kTypeName);
}

}  // namespace framework
