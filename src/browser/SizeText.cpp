#include "browser/SizeText.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/Utf.h"
#include "redis/Reply.h"

namespace browser {
namespace {

// Adds one unit in the last place of a run of decimal digits.
void IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::u16string TwoDecimals(double value, const platform::NumberConventions& numbers) {
    const bool negative = std::signbit(value) && value != 0;
    const double magnitude = std::fabs(value);
    // The exact decimal expansion (every double has a finite one; 60 places
    // cover every value this plug-in formats), rounded by hand: to_chars would
    // round an exact tie to even.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 60);
    const std::string exact(buffer, result.ptr);
    const std::size_t point = exact.find('.');
    std::string integer = exact.substr(0, point);
    std::string fraction = exact.substr(point + 1, 2);
    if (exact[point + 3] >= '5') {
        std::string digits = integer + fraction;
        IncrementDigits(digits);
        integer = digits.substr(0, digits.size() - 2);
        fraction = digits.substr(digits.size() - 2);
    }
    std::u16string text = negative && (integer != "0" || fraction != "00") ? numbers.negativeSign : u"";
    text += base::Widen(integer) + numbers.decimalSeparator + base::Widen(fraction);
    return text;
}

std::u16string ByteSizeText(std::int64_t bytes, const platform::NumberConventions& numbers) {
    if (bytes < 1024) return TwoDecimals(static_cast<double>(bytes), numbers) + u" B";
    const double kilobytes = static_cast<double>(bytes) / 1024;
    if (kilobytes > 1024) return TwoDecimals(kilobytes / 1024, numbers) + u" MB";
    return TwoDecimals(kilobytes, numbers) + u" KB";
}

std::u16string SizeText(const redis::Reply& memoryUsage, const platform::NumberConventions& numbers) {
    if (!memoryUsage.IsInteger()) return base::Utf8ToUtf16(memoryUsage.Text());
    return ByteSizeText(memoryUsage.Integer(), numbers);
}

}  // namespace browser
