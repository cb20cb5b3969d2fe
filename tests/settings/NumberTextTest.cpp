#include "framework/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace {

using platform::NumberConventions;

const NumberConventions kPeriod{u".", u",", u"-", u"+"};
const NumberConventions kComma{u",", u".", u"-", u"+"};
// A culture with a typographic minus and a no-break space between groups.
const NumberConventions kTypographic{u",", u"\u00A0", u"\u2212", u"+"};

struct FormatCase {
    double value;
    std::u16string period;
    std::u16string comma;
};

TEST(FloatingPointText, ShortestRoundTripInTheGeneralFormWithTheCulturesSymbols) {
    const FormatCase cases[] = {
        {2.5, u"2.5", u"2,5"},
        {3.0, u"3", u"3"},
        {-2.5, u"-2.5", u"-2,5"},
        {0.1 + 0.2, u"0.30000000000000004", u"0,30000000000000004"},
        {123456.789, u"123456.789", u"123456,789"},
        {1e14, u"100000000000000", u"100000000000000"},
        {1e15, u"1E+15", u"1E+15"},
        {1.25e20, u"1.25E+20", u"1,25E+20"},
        {0.0001, u"0.0001", u"0,0001"},
        {0.00001, u"1E-05", u"1E-05"},
        {-1.5e-7, u"-1.5E-07", u"-1,5E-07"},
        {std::numeric_limits<double>::max(), u"1.7976931348623157E+308", u"1,7976931348623157E+308"},
        {std::numeric_limits<double>::denorm_min(), u"5E-324", u"5E-324"},
        {0.0, u"0", u"0"},
        {-0.0, u"-0", u"-0"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(framework::FloatingPointText(c.value, kPeriod), c.period) << c.value;
        EXPECT_EQ(framework::FloatingPointText(c.value, kComma), c.comma) << c.value;
    }
    EXPECT_EQ(framework::FloatingPointText(-2.5, kTypographic), u"\u22122,5");
    EXPECT_EQ(framework::FloatingPointText(-1e-7, kTypographic), u"\u22121E\u221207");
}

TEST(FloatingPointText, EveryFiniteNumberReadsBackBitForBit) {
    std::mt19937_64 random(20240305);
    for (const NumberConventions* numbers : {&kPeriod, &kComma, &kTypographic}) {
        for (int i = 0; i < 20000; ++i) {
            const double value = std::bit_cast<double>(random());
            if (!std::isfinite(value)) continue;
            const std::u16string text = framework::FloatingPointText(value, *numbers);
            const std::optional<double> back = framework::ReadFloatingPoint(text, *numbers);
            ASSERT_TRUE(back.has_value()) << value;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << value;
        }
    }
}

struct IntegerCase {
    std::u16string text;
    std::optional<std::int32_t> value;
};

TEST(ReadInteger, SignAndDigitsOnlyWithinThe32BitRange) {
    const IntegerCase cases[] = {
        {u"6379", 6379},
        {u"-2", -2},
        {u" +7 ", 7},
        {u"\t0012\r\n", 12},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"1,000", std::nullopt},
        {u"1.0", std::nullopt},
        {u"1e3", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"- 5", std::nullopt},
        {u"5-", std::nullopt},
        {u"+-5", std::nullopt},
        {u"\uFF15", std::nullopt},  // a full-width digit is no ASCII digit
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(framework::ReadInteger(c.text, kPeriod), c.value)
            << testing::PrintToString(std::vector<char16_t>(c.text.begin(), c.text.end()));
    }
    EXPECT_EQ(framework::ReadInteger(u"\u22125", kTypographic), -5);
    EXPECT_EQ(framework::ReadInteger(u"-5", kTypographic), -5);
}

struct FloatingPointCase {
    std::u16string text;
    const NumberConventions* numbers;
    std::optional<double> value;
};

TEST(ReadFloatingPoint, GroupsInTheIntegerPartDecimalSeparatorAndExponent) {
    const FloatingPointCase cases[] = {
        {u"2.5", &kPeriod, 2.5},
        {u" 4 ", &kPeriod, 4.0},
        {u"1e3", &kPeriod, 1000.0},
        {u"1E+3", &kPeriod, 1000.0},
        {u"-1.5e-3", &kPeriod, -0.0015},
        {u".5", &kPeriod, 0.5},
        {u"5.", &kPeriod, 5.0},
        {u"1,000.5", &kPeriod, 1000.5},
        {u"1,,0", &kPeriod, 10.0},
        {u"9999999999", &kPeriod, 9999999999.0},
        {u"1e-400", &kPeriod, 0.0},
        {u",5", &kPeriod, std::nullopt},
        {u"1.000,5", &kPeriod, std::nullopt},
        {u"2.5.1", &kPeriod, std::nullopt},
        {u"1e", &kPeriod, std::nullopt},
        {u"1e+", &kPeriod, std::nullopt},
        {u"e5", &kPeriod, std::nullopt},
        {u".", &kPeriod, std::nullopt},
        {u"", &kPeriod, std::nullopt},
        {u"1 000", &kPeriod, std::nullopt},
        {u"0x10", &kPeriod, std::nullopt},
        {u"Infinity", &kPeriod, std::nullopt},
        {u"NaN", &kPeriod, std::nullopt},
        {u"1e400", &kPeriod, std::nullopt},
        {u"-1e400", &kPeriod, std::nullopt},
        {u"1e99999999999999999999", &kPeriod, std::nullopt},
        {u"0e99999999999999999999", &kPeriod, 0.0},
        {u"2,5", &kPeriod, 25.0},
        {u"2.5", &kComma, 25.0},
        {u"2,5", &kComma, 2.5},
        {u"1.000,5", &kComma, 1000.5},
        {u"1,000.5", &kComma, std::nullopt},
        {u"1 000,5", &kTypographic, 1000.5},
        {u"1\u00A0000,5", &kTypographic, 1000.5},
        {u"-2,5", &kTypographic, -2.5},
    };
    for (const FloatingPointCase& c : cases) {
        EXPECT_EQ(framework::ReadFloatingPoint(c.text, *c.numbers), c.value)
            << testing::PrintToString(std::vector<char16_t>(c.text.begin(), c.text.end()));
    }
    EXPECT_TRUE(std::signbit(*framework::ReadFloatingPoint(u"-1e-400", kPeriod)));
}

}  // namespace
