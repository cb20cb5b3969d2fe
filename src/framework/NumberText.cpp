#include "framework/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "base/Utf.h"
#include "base/WhiteSpace.h"

namespace framework {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Cultures whose minus is a dash-like character (U+2212 and its kin) still
// take the ASCII hyphen, and those that group with a no-break space take a
// plain one: what the user can type on any keyboard.
bool IsTypedLookAlike(char16_t symbol, char16_t typed) {
    switch (symbol) {
        case 0x2012:
        case 0x207B:
        case 0x208B:
        case 0x2212:
        case 0x2796:
        case 0xFE63:
        case 0xFF0D:
            return typed == u'-';
        case 0x00A0:
        case 0x202F:
            return typed == u' ';
        default:
            return false;
    }
}

// Reads the text from left to right.
class Cursor {
public:
    explicit Cursor(std::u16string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    char16_t Peek() const { return text_[pos_]; }
    void Advance() { ++pos_; }

    // Consumes the symbol when the text continues with it; an empty symbol never matches.
    bool Take(std::u16string_view symbol) {
        if (symbol.empty() || text_.size() - pos_ < symbol.size()) return false;
        for (std::size_t i = 0; i < symbol.size(); ++i) {
            const char16_t c = text_[pos_ + i];
            if (c != symbol[i] && !(symbol.size() == 1 && IsTypedLookAlike(symbol[i], c))) return false;
        }
        pos_ += symbol.size();
        return true;
    }

    void SkipWhiteSpace() {
        while (!AtEnd() && base::IsWhiteSpace(Peek())) Advance();
    }

    // An optional sign; true when it is the negative one.
    bool TakeSign(const platform::NumberConventions& numbers) {
        if (Take(numbers.negativeSign)) return true;
        Take(numbers.positiveSign);
        return false;
    }

    // Appends the ASCII digits that follow to out; how many there were.
    std::size_t TakeDigits(std::string& out) {
        const std::size_t before = out.size();
        while (!AtEnd() && IsDigit(Peek())) {
            out.push_back(static_cast<char>(Peek()));
            Advance();
        }
        return out.size() - before;
    }

    // Nothing but white space is left.
    bool OnlyWhiteSpaceLeft() {
        SkipWhiteSpace();
        return AtEnd();
    }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

// Parts of a decimal number, as ASCII digits.
struct Decimal {
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    bool exponentNegative = false;
    std::string exponentDigits;
};

std::optional<Decimal> ReadDecimal(std::u16string_view text, const platform::NumberConventions& numbers) {
    Cursor cursor(text);
    Decimal number;
    cursor.SkipWhiteSpace();
    number.negative = cursor.TakeSign(numbers);
    while (!cursor.AtEnd()) {
        if (cursor.TakeDigits(number.integerDigits) > 0) continue;
        if (number.integerDigits.empty() || !cursor.Take(numbers.groupSeparator)) break;
    }
    if (cursor.Take(numbers.decimalSeparator)) cursor.TakeDigits(number.fractionDigits);
    if (number.integerDigits.empty() && number.fractionDigits.empty()) return std::nullopt;
    if (!cursor.AtEnd() && (cursor.Peek() == u'e' || cursor.Peek() == u'E')) {
        Cursor exponent = cursor;
        exponent.Advance();
        const bool negative = exponent.TakeSign(numbers);
        std::string digits;
        // Without digits the "e" is not an exponent, and what follows the mantissa is left over.
        if (exponent.TakeDigits(digits) > 0) {
            number.exponentNegative = negative;
            number.exponentDigits = std::move(digits);
            cursor = exponent;
        }
    }
    if (!cursor.OnlyWhiteSpaceLeft()) return std::nullopt;
    return number;
}

// The decimal exponent of the number's first significant digit, as far as it
// decides between overflow and underflow; 0 for zero.
long long LeadingExponent(const Decimal& number) {
    constexpr long long kCap = 1'000'000'000;
    long long exponent = 0;
    for (const char digit : number.exponentDigits) {
        exponent = std::min(kCap, exponent * 10 + (digit - '0'));
    }
    if (number.exponentNegative) exponent = -exponent;
    const std::size_t firstInteger = number.integerDigits.find_first_not_of('0');
    if (firstInteger != std::string::npos) {
        return exponent + static_cast<long long>(number.integerDigits.size() - firstInteger) - 1;
    }
    const std::size_t firstFraction = number.fractionDigits.find_first_not_of('0');
    if (firstFraction == std::string::npos) return 0;
    return exponent - static_cast<long long>(firstFraction) - 1;
}

}  // namespace

std::optional<std::int32_t> ReadInteger(std::u16string_view text, const platform::NumberConventions& numbers) {
    Cursor cursor(text);
    cursor.SkipWhiteSpace();
    const bool negative = cursor.TakeSign(numbers);
    std::string digits = negative ? "-" : "";
    if (cursor.TakeDigits(digits) == 0 || !cursor.OnlyWhiteSpaceLeft()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<double> ReadFloatingPoint(std::u16string_view text, const platform::NumberConventions& numbers) {
    const std::optional<Decimal> number = ReadDecimal(text, numbers);
    if (!number) return std::nullopt;
    std::string plain = number->negative ? "-" : "";
    plain += number->integerDigits.empty() ? "0" : number->integerDigits;
    if (!number->fractionDigits.empty()) plain += "." + number->fractionDigits;
    if (!number->exponentDigits.empty()) {
        plain += number->exponentNegative ? "e-" : "e";
        plain += number->exponentDigits;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (LeadingExponent(*number) > 0) return std::nullopt;
        return number->negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

std::u16string FloatingPointText(double value, const platform::NumberConventions& numbers) {
    if (std::isnan(value)) return u"NaN";
    if (std::isinf(value)) return (value < 0 ? numbers.negativeSign : u"") + u"Infinity";

    // The shortest round-trip digits, from the scientific form "d.ddde±x".
    std::array<char, 64> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), written.ptr - buffer.data());
    const bool negative = scientific.front() == '-';
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                    exponent);

    std::u16string text = negative ? numbers.negativeSign : u"";
    const std::u16string wide = base::Widen(digits);
    if (exponent >= 15 || exponent < -4) {
        text += wide.substr(0, 1);
        if (wide.size() > 1) text += numbers.decimalSeparator + wide.substr(1);
        text += exponent < 0 ? u"E" + numbers.negativeSign : u"E" + numbers.positiveSign;
        const std::u16string magnitude = base::Widen(std::to_string(exponent < 0 ? -exponent : exponent));
        if (magnitude.size() < 2) text += u'0';
        text += magnitude;
    } else if (exponent >= 0) {
        const std::size_t integerLength = static_cast<std::size_t>(exponent) + 1;
        if (wide.size() <= integerLength) {
            text += wide + std::u16string(integerLength - wide.size(), u'0');
        } else {
            text += wide.substr(0, integerLength) + numbers.decimalSeparator + wide.substr(integerLength);
        }
    } else {
        text += u'0';
        text += numbers.decimalSeparator;
        text += std::u16string(static_cast<std::size_t>(-exponent - 1), u'0') + wide;
    }
    return text;
}

}  // namespace framework
