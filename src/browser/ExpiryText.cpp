#include "browser/ExpiryText.h"

namespace browser {

std::u16string ExpiryText(std::chrono::sys_time<std::chrono::milliseconds> instant, const platform::Culture& culture) {
    using namespace std::chrono;
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const std::u16string shortDate = culture.ShortDate(static_cast<int>(date.year()),
                                                       static_cast<int>(static_cast<unsigned>(date.month())),
                                                       static_cast<int>(static_cast<unsigned>(date.day())));
    const milliseconds sinceMidnight = instant - day;
    if (sinceMidnight == milliseconds::zero()) return shortDate;
    const hh_mm_ss<milliseconds> time{sinceMidnight};
    return shortDate + u" " +
           culture.ShortTime(static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                             static_cast<int>(time.seconds().count()));
}

}  // namespace browser
