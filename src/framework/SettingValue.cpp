#include "framework/SettingValue.h"

#include <algorithm>
#include <iterator>

#include "framework/NumberText.h"

namespace framework {
namespace {

bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view lowerCase) {
    return std::ranges::equal(text, lowerCase, [](char16_t a, char16_t b) {
        return (a >= u'A' && a <= u'Z' ? static_cast<char16_t>(a - u'A' + u'a') : a) == b;
    });
}

}  // namespace

ConvertedValue ConvertValueText(std::u16string_view text, const platform::NumberConventions& numbers) {
    if (const auto integer = ReadInteger(text, numbers)) return *integer;
    if (const auto number = ReadFloatingPoint(text, numbers)) return *number;
    if (EqualsIgnoringAsciiCase(text, u"true")) return true;
    if (EqualsIgnoringAsciiCase(text, u"false")) return false;
    return std::u16string(text);
}

std::string_view TypeNameOf(const ConvertedValue& value) {
    // In the order of the variant's alternatives.
    static constexpr std::string_view kNames[] = {"std::int32_t", SettingKind<double>::kTypeName, "bool",
                                                  SettingKind<std::u16string>::kTypeName};
    static_assert(std::size(kNames) == std::variant_size_v<ConvertedValue>);
    return kNames[value.index()];
}

ArgumentException ConversionFailure(std::string_view from, std::string_view to) {
    return ArgumentException("Object of type '" + std::string(from) + "' cannot be converted to type '" +
                             std::string(to) + "'.");
}

std::u16string SettingKind<double>::ValueText(double value, const platform::NumberConventions& numbers) {
    return FloatingPointText(value, numbers);
}

double SettingKind<double>::FromValueText(std::u16string_view text, const platform::NumberConventions& numbers) {
    const ConvertedValue value = ConvertValueText(text, numbers);
    if (const auto* number = std::get_if<double>(&value)) return *number;
    if (const auto* integer = std::get_if<std::int32_t>(&value)) return static_cast<double>(*integer);
    throw ConversionFailure(TypeNameOf(value), kTypeName);
}

}  // namespace framework
