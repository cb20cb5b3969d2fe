#include "toolkit/CellValue.h"

#include "platform/Culture.h"

namespace toolkit {
namespace {

std::u16string InstantText(UtcInstant instant) {
    using namespace std::chrono;
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const platform::Culture& culture = platform::CurrentCulture();
    std::u16string text = culture.ShortDate(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                            static_cast<int>(unsigned(date.day())));
    const auto sinceMidnight = instant - day;
    if (sinceMidnight == milliseconds::zero()) return text;
    const hh_mm_ss<milliseconds> time{sinceMidnight};
    return text + u" " +
           culture.ShortTime(static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                             static_cast<int>(time.seconds().count()));
}

}  // namespace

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
