// Number texts of any shape: reading never crashes, every integer text is a
// floating-point text of the same value, and every number read is written back
// as a text that reads as the same number.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/NumberText.h"

namespace {

const platform::NumberConventions kConventions[] = {
    {u".", u",", u"-", u"+"},
    {u",", u".", u"-", u"+"},
    {u",", u"\u00A0", u"\u2212", u"+"},
};

void ExpectRoundTrip(double value, const platform::NumberConventions& numbers) {
    if (!std::isfinite(value)) return;
    const std::optional<double> back =
        framework::ReadFloatingPoint(framework::FloatingPointText(value, numbers), numbers);
    if (!back || std::bit_cast<std::uint64_t>(*back) != std::bit_cast<std::uint64_t>(value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string units;  // pairs of bytes as UTF-16 units
    for (std::size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::u16string& wide = units;
    const std::u16string narrow(data, data + size);  // each byte a character

    for (const platform::NumberConventions& numbers : kConventions) {
        for (const std::u16string* candidate : {&wide, &narrow}) {
            const std::optional<std::int32_t> integer = framework::ReadInteger(*candidate, numbers);
            const std::optional<double> number = framework::ReadFloatingPoint(*candidate, numbers);
            if (integer && (!number || *number != static_cast<double>(*integer))) std::abort();
            if (number) ExpectRoundTrip(*number, numbers);
        }
        if (size == sizeof(double)) {
            double value = 0;
            std::memcpy(&value, data, sizeof value);
            ExpectRoundTrip(value, numbers);
        }
    }
    return 0;
}
