// What only the ICU back end can get wrong: the process's time zone, and
// locale names ICU does not take.
#include "posix/IcuCulture.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

namespace {

TEST(IcuCulture, DatesAndTimesIgnoreTheProcessTimeZone) {
    std::unique_ptr<icu::TimeZone> previous(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Pacific/Kiritimati"));  // UTC+14
    const posix::IcuCulture culture("de-DE");

    EXPECT_EQ(culture.ShortTime(15, 7, 9), u"15:07");
    EXPECT_EQ(culture.ShortDate(2024, 3, 5), u"05.03.24");
    EXPECT_EQ(culture.ShortTime(23, 59, 0), u"23:59");

    icu::TimeZone::adoptDefault(previous.release());
}

TEST(IcuCulture, ANameIcuCannotTakeIsACultureError) {
    EXPECT_THROW(posix::IcuCulture("not a locale!"), platform::CultureError);
    EXPECT_THROW(posix::IcuCulture(""), platform::CultureError);
}

}  // namespace
