// The current user's cultural conventions: linguistic ordering, numbers, dates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Failure.h"
#include "platform/Service.h"

namespace platform {

// A culture that cannot be set up, or a text or date it cannot handle.
CORVANE_FAILURE_KIND(CultureError, base::Failure);

// The symbols numbers are written and read with.
struct NumberConventions {
    std::u16string decimalSeparator = u".";
    std::u16string groupSeparator = u",";
    std::u16string negativeSign = u"-";
    std::u16string positiveSign = u"+";
};

// Makes the sort keys of one culture as it was when the maker was made, so
// that every key of one ordering follows the same rules even if the user's
// settings change meanwhile. One thread at a time uses a maker; threads that
// make keys at once take one each.
class SortKeyMaker {
public:
    virtual ~SortKeyMaker() = default;
    // The culture's sort key of the text, appended to keys.
    virtual void AppendSortKey(std::u16string_view text, std::string& keys) const = 0;
};

class Culture {
public:
    virtual ~Culture() = default;
    // Linguistic, case-sensitive comparison: < 0, 0 or > 0.
    virtual int Compare(std::u16string_view a, std::u16string_view b) const = 0;
    // A byte string whose plain byte order is the order of Compare; compute once, compare often.
    virtual std::string SortKey(std::u16string_view text) const = 0;
    // SortKey(text) appended to keys: many keys in one buffer, none allocated alone.
    virtual void AppendSortKey(std::u16string_view text, std::string& keys) const { keys += SortKey(text); }
    // A maker of this culture's sort keys as it is now, for one thread, which
    // may be any thread. By default the culture's own AppendSortKey, for
    // cultures that keep no state while they make a key.
    virtual std::unique_ptr<SortKeyMaker> NewSortKeyMaker() const;
    virtual NumberConventions Numbers() const = 0;
    // The culture's short date and short time patterns applied to the fields as
    // given (month 1 to 12; no time-zone conversion). Throw CultureError for
    // fields the culture's calendar cannot show, years after its last among
    // them (Windows' calendar ends with 30827, ICU's millions of years later).
    virtual std::u16string ShortDate(int year, int month, int day) const = 0;
    virtual std::u16string ShortTime(int hour, int minute, int second) const = 0;
};

// A maker that asks the culture itself.
class CultureSortKeyMaker : public SortKeyMaker {
public:
    explicit CultureSortKeyMaker(const Culture& culture) : culture_(culture) {}
    void AppendSortKey(std::u16string_view text, std::string& keys) const override {
        culture_.AppendSortKey(text, keys);
    }

private:
    const Culture& culture_;
};

inline std::unique_ptr<SortKeyMaker> Culture::NewSortKeyMaker() const {
    return std::make_unique<CultureSortKeyMaker>(*this);
}

inline const Culture& CurrentCulture() { return Service<Culture>::Get(); }

}  // namespace platform
