// The Expiration cell's text for every instant a server can give, with this
// platform's culture: ICU natively, NLS under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "base/Utf.h"
#include "platform/Culture.h"
#include "settings/BackEnds.h"
#include "toolkit/CellValue.h"

namespace {

using namespace std::chrono;
using toolkit::UtcInstant;

// Lets the boundary cases be written as calendar dates; the result counts milliseconds from
// 1970-01-01 UTC and is negative for earlier days.
constexpr std::int64_t Ms(sys_days day) { return UtcInstant(day).time_since_epoch().count(); }

// Each case states its instant twice, as a millisecond count and as the calendar fields it stands
// for, so the expected text does not come from the conversion under test. Milliseconds within the
// second appear in the ISO text alone.
struct InstantCase {
    const char* name;
    std::int64_t ms;
    int year, month, day, hour, minute, second;
    // Past the end of the system's calendar (Windows' ends with 30827) or of every calendar.
    bool pastWindows, pastEvery;
    const char16_t* iso;
    friend void PrintTo(const InstantCase& c, std::ostream* os) { *os << c.name; }
};

class InstantText : public testing::TestWithParam<InstantCase> {
protected:
    std::unique_ptr<platform::Culture> culture = settings_test::CultureNamed("en-US");
    // Must follow the culture it refers to, so that it is uninstalled before the culture is
    // destroyed.
    platform::ScopedService<platform::Culture> installed{*culture};
};

TEST_P(InstantText, TheCulturesDateAndTimeWithinItsCalendarIsoBeyond) {
    const InstantCase& c = GetParam();
#ifdef _WIN32
    // For 30828-01-01 this is true and the ISO form is expected, while the other branch expects
    // the culture's date for the same instant.
    const bool past = c.pastWindows || c.pastEvery;
#else
    const bool past = c.pastEvery;
#endif
    // The ISO text stands unless the calendar reaches the instant. Then LastOf9999 expects a date,
    // a space and the time 23:59:59, and FirstOf10000, being midnight, the date alone.
    std::u16string expected = c.iso;
    if (!past) {
        expected = culture->ShortDate(c.year, c.month, c.day);
        if (c.hour != 0 || c.minute != 0 || c.second != 0) {
            expected += u' ';
            expected += culture->ShortTime(c.hour, c.minute, c.second);
        }
    }
    std::u16string text;
    // An exception ends the test here, so an unassigned text is not compared.
    ASSERT_NO_THROW(text = toolkit::CellText(UtcInstant(milliseconds(c.ms))));
    EXPECT_EQ(text, expected) << base::Utf16ToUtf8(text);
}

TEST_P(InstantText, TheIsoFormIsTheFieldsInUtcToTheMillisecond) {
    // Runs for all cases, including those whose cell shows the culture's text. Years above 9999
    // carry a plus sign.
    EXPECT_EQ(toolkit::IsoInstantText(UtcInstant(milliseconds(GetParam().ms))), GetParam().iso);
}

// One millisecond before 30828 begins, which is 30827-12-31T23:59:59.999Z; adding 1 gives the next
// case.
constexpr std::int64_t kLastOf30827 = Ms(year{30828} / 1 / 1) - 1;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Boundaries, InstantText,
    testing::Values(
        InstantCase{"Epoch", 0, 1970, 1, 1, 0, 0, 0, false, false, u"1970-01-01T00:00:00.000Z"},
        InstantCase{"LastOf9999", Ms(year{10000} / 1 / 1) - 1, 9999, 12, 31, 23, 59, 59, false, false,
                    u"9999-12-31T23:59:59.999Z"},
        InstantCase{"FirstOf10000", Ms(year{10000} / 1 / 1), 10000, 1, 1, 0, 0, 0, false, false,
                    u"+10000-01-01T00:00:00.000Z"},
        InstantCase{"LastOf30827", kLastOf30827, 30827, 12, 31, 23, 59, 59, false, false,
                    u"+30827-12-31T23:59:59.999Z"},
        InstantCase{"FirstOf30828", kLastOf30827 + 1, 30828, 1, 1, 0, 0, 0, true, false,
                    u"+30828-01-01T00:00:00.000Z"},
        // EXPIREAT given milliseconds as seconds: 2026-01-01 a thousand times over.
        InstantCase{"MillisecondsGivenAsSeconds", 1767225600000LL * 1000, 57971, 2, 25, 0, 0, 0, true, false,
                    u"+57971-02-25T00:00:00.000Z"},
        // PEXPIREAT k 9223372036854775807, the latest instant there is.
        InstantCase{"Latest", std::numeric_limits<std::int64_t>::max(), 292278994, 8, 17, 7, 12, 55, true, true,
                    u"+292278994-08-17T07:12:55.807Z"}),
    [](const testing::TestParamInfo<InstantCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
