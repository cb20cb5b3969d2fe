#include "toolkit/CellValue.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "base/Utf.h"
#include "platform/Culture.h"

namespace toolkit {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// The fields of an instant in the proleptic Gregorian calendar, with a year
// of 64 bits: the server's instants reach far past what std::chrono::year
// (years up to 32767) holds.
struct CivilTime {
    std::int64_t year;
    int month, day, hour, minute, second, millisecond;
};

CivilTime CivilTimeOf(UtcInstant instant) {
    const std::int64_t ms = instant.time_since_epoch().count();
    // Floor division: the day of an instant before 1970 starts before it.
    std::int64_t days = ms / kMillisecondsPerDay;
    std::int64_t ofDay = ms % kMillisecondsPerDay;
    if (ofDay < 0) {
        ofDay += kMillisecondsPerDay;
        --days;
    }
    // Days to year, month and day (the civil-from-days algorithm on 400-year eras).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // March is 0
    const auto day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto inDay = static_cast<int>(ofDay);
    return {year, month, day, inDay / 3'600'000, inDay / 60'000 % 60, inDay / 1000 % 60, inDay % 1000};
}

// The culture's short date, and its short time unless the instant is midnight.
std::u16string CultureInstantText(int year, const CivilTime& time) {
    const platform::Culture& culture = platform::CurrentCulture();
    std::u16string text = culture.ShortDate(year, time.month, time.day);
    if (time.hour == 0 && time.minute == 0 && time.second == 0 && time.millisecond == 0) return text;
    return text + u" " + culture.ShortTime(time.hour, time.minute, time.second);
}

std::u16string IsoText(const CivilTime& t) {
    char year[32];
    if (t.year >= 0 && t.year <= 9999) {
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(t.year));
    } else {
        std::snprintf(year, sizeof year, "%c%05llu", t.year < 0 ? '-' : '+',
                      static_cast<unsigned long long>(t.year < 0 ? -t.year : t.year));
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02d.%03dZ", year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return base::Widen(text);
}

std::u16string InstantText(UtcInstant instant) {
    const CivilTime time = CivilTimeOf(instant);
    // Every calendar ends long before an int's years do.
    if (time.year >= INT_MIN && time.year <= INT_MAX) {
        try {
            return CultureInstantText(static_cast<int>(time.year), time);
        } catch (const platform::CultureError&) {
            // Beyond the culture's calendar.
        }
    }
    return IsoText(time);
}

}  // namespace

std::u16string IsoInstantText(UtcInstant instant) { return IsoText(CivilTimeOf(instant)); }

std::u16string CellText(const CellValue& value) {
    struct Visitor {
        std::u16string operator()(std::monostate) const { return {}; }
        std::u16string operator()(const std::u16string& text) const { return text; }
        std::u16string operator()(UtcInstant instant) const { return InstantText(instant); }
        std::u16string operator()(const CellObject& object) const { return object.ToString(); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace toolkit
