// The culture back end of this platform: ICU natively, NLS under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "settings/BackEnds.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

bool Matches(const std::u16string& text, const char* pattern) {
    return std::regex_match(base::Utf16ToUtf8(text), std::regex(pattern));
}

// Case, accents, digits and the empty text, in a scrambled order.
const std::vector<std::u16string> kWords = {u"b",      u"B",     u"a",  u"A", u"\u00E4", u"\u00C4", u"ab",
                                            u"a b",    u"",      u"10", u"9", u"zz",     u"Z",      u"r\u00E9sum\u00E9",
                                            u"resume", u"Resume"};

void ExpectSortKeysOrderAsCompare(const platform::Culture& culture) {
    for (const std::u16string& a : kWords) {
        for (const std::u16string& b : kWords) {
            EXPECT_EQ(Sign(culture.SortKey(a).compare(culture.SortKey(b))), Sign(culture.Compare(a, b)))
                << base::Utf16ToUtf8(a) << " / " << base::Utf16ToUtf8(b);
        }
    }
}

TEST(Culture, EnglishOrderIsLinguisticAndCaseSensitive) {
    const auto culture = settings_test::CultureNamed("en-US");
    std::vector<std::u16string> keys = {u"b", u"a", u"B"};
    std::ranges::stable_sort(keys, [&](const auto& x, const auto& y) { return culture->Compare(x, y) < 0; });
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"a", u"b", u"B"}));
    EXPECT_NE(culture->Compare(u"a", u"A"), 0);
    EXPECT_LT(culture->Compare(u"resume", u"r\u00E9sum\u00E9"), 0);
    EXPECT_EQ(culture->Compare(u"same", u"same"), 0);
    EXPECT_LT(culture->Compare(std::u16string_view(u"a\0b", 3), std::u16string_view(u"a\0c", 3)),
              0);  // the whole text counts
    ExpectSortKeysOrderAsCompare(*culture);
}

TEST(Culture, EnglishNumbersDatesAndTimes) {
    const auto culture = settings_test::CultureNamed("en-US");
    const platform::NumberConventions numbers = culture->Numbers();
    EXPECT_EQ(numbers.decimalSeparator, u".");
    EXPECT_EQ(numbers.groupSeparator, u",");
    EXPECT_EQ(numbers.negativeSign, u"-");
    EXPECT_EQ(numbers.positiveSign, u"+");
    // Month first; the fields as given, with no shift of time zone; no seconds.
    EXPECT_TRUE(Matches(culture->ShortDate(2024, 3, 5), "0?3/0?5/(20)?24"))
        << base::Utf16ToUtf8(culture->ShortDate(2024, 3, 5));
    EXPECT_TRUE(Matches(culture->ShortDate(1999, 12, 31), "12/31/(19)?99"));
    EXPECT_TRUE(Matches(culture->ShortTime(15, 7, 9), "0?3:07(\\s|\xE2\x80\xAF)PM"))
        << base::Utf16ToUtf8(culture->ShortTime(15, 7, 9));
    EXPECT_TRUE(Matches(culture->ShortTime(0, 0, 0), "12:00(\\s|\xE2\x80\xAF)AM"));
}

TEST(Culture, FieldsNoCalendarHasAreRefused) {
    const auto culture = settings_test::CultureNamed("en-US");
    EXPECT_THROW(culture->ShortDate(2023, 2, 30), platform::CultureError);
    EXPECT_THROW(culture->ShortDate(2024, 13, 1), platform::CultureError);
    EXPECT_THROW(culture->ShortTime(24, 0, 0), platform::CultureError);
    EXPECT_TRUE(Matches(culture->ShortDate(2024, 2, 29), "0?2/29/(20)?24"));
}

TEST(GermanCulture, NumbersDatesAndTimes) {
    const auto culture = settings_test::CultureNamed("de-DE");
    const platform::NumberConventions numbers = culture->Numbers();
    EXPECT_EQ(numbers.decimalSeparator, u",");
    EXPECT_EQ(numbers.groupSeparator, u".");
    EXPECT_EQ(numbers.negativeSign, u"-");
    EXPECT_EQ(numbers.positiveSign, u"+");
    EXPECT_TRUE(Matches(culture->ShortDate(2024, 3, 5), "0?5\\.0?3\\.(20)?24"))
        << base::Utf16ToUtf8(culture->ShortDate(2024, 3, 5));
    EXPECT_EQ(culture->ShortTime(15, 7, 9), u"15:07");
    EXPECT_EQ(culture->ShortTime(0, 0, 0), u"00:00");
    ExpectSortKeysOrderAsCompare(*culture);
}

}  // namespace
