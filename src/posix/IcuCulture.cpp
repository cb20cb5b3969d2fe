#include "posix/IcuCulture.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>

namespace posix {
namespace {

using platform::CultureError;

void Check(UErrorCode status, const std::string& what) {
    if (U_FAILURE(status)) throw CultureError(what + ": " + u_errorName(status));
}

std::int32_t Length(std::u16string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) throw CultureError("text too long to compare");
    return static_cast<std::int32_t>(text.size());
}

std::u16string Text(const icu::UnicodeString& text) { return std::u16string(text.getBuffer(), text.length()); }

void AppendCollatorSortKey(const icu::Collator& collator, std::u16string_view text, std::string& keys) {
    const std::int32_t length = Length(text);
    const std::size_t start = keys.size();
    // Room for a typical key first; the collator says how much it needs when that is not enough.
    std::size_t room = 2 * text.size() + 32;
    for (;;) {
        keys.resize(start + room);
        const std::int32_t needed =
            collator.getSortKey(text.data(), length, reinterpret_cast<std::uint8_t*>(keys.data() + start),
                                static_cast<std::int32_t>(std::min<std::size_t>(room, INT32_MAX)));
        if (needed <= 0) {
            keys.resize(start);
            throw CultureError("sort key");
        }
        if (static_cast<std::size_t>(needed) <= room) {
            keys.resize(start + static_cast<std::size_t>(needed) - 1);  // without the closing zero
            return;
        }
        room = static_cast<std::size_t>(needed);
    }
}

class CollatorSortKeys : public platform::SortKeyMaker {
public:
    explicit CollatorSortKeys(std::unique_ptr<icu::Collator> collator) : collator_(std::move(collator)) {}
    void AppendSortKey(std::u16string_view text, std::string& keys) const override {
        AppendCollatorSortKey(*collator_, text, keys);
    }

private:
    std::unique_ptr<icu::Collator> collator_;
};

}  // namespace

struct IcuCulture::Parts {
    icu::Locale locale;
    std::unique_ptr<icu::Collator> collator;
    platform::NumberConventions numbers;
    // Formatters keep state while they format, so one call at a time.
    std::mutex formatting;
    std::unique_ptr<icu::DateFormat> shortDate;
    std::unique_ptr<icu::DateFormat> shortTime;

    // The instant of the fields in UTC, the zone the formatters show.
    UDate Instant(int year, int month, int day, int hour, int minute, int second) const {
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), locale, status);
        Check(status, "calendar");
        calendar.setLenient(false);
        calendar.clear();
        calendar.set(year, month - 1, day, hour, minute, second);
        const UDate instant = calendar.getTime(status);
        if (U_FAILURE(status)) throw CultureError("the culture's calendar has no such date or time");
        return instant;
    }

    std::u16string Format(const icu::DateFormat& format, UDate instant) {
        const std::lock_guard lock(formatting);
        icu::UnicodeString text;
        format.format(instant, text);
        return Text(text);
    }
};

IcuCulture::IcuCulture(std::string_view localeName) : parts_(std::make_unique<Parts>()) {
    const std::string name(localeName);
    UErrorCode status = U_ZERO_ERROR;
    parts_->locale = icu::Locale::forLanguageTag(name, status);
    if (U_FAILURE(status) || parts_->locale.isBogus() || name.empty()) {
        throw CultureError("no culture is named \"" + name + "\"");
    }
    parts_->collator.reset(icu::Collator::createInstance(parts_->locale, status));
    Check(status, "collator of " + name);

    const icu::DecimalFormatSymbols symbols(parts_->locale, status);
    Check(status, "number symbols of " + name);
    parts_->numbers.decimalSeparator = Text(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    parts_->numbers.groupSeparator = Text(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    parts_->numbers.negativeSign = Text(symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    parts_->numbers.positiveSign = Text(symbols.getSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol));

    parts_->shortDate.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, parts_->locale));
    parts_->shortTime.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, parts_->locale));
    if (!parts_->shortDate || !parts_->shortTime) throw CultureError("date formats of " + name);
    // Fields are shown as given: no conversion to any local time.
    parts_->shortDate->setTimeZone(*icu::TimeZone::getGMT());
    parts_->shortTime->setTimeZone(*icu::TimeZone::getGMT());
}

IcuCulture::~IcuCulture() = default;

int IcuCulture::Compare(std::u16string_view a, std::u16string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = parts_->collator->compare(a.data(), Length(a), b.data(), Length(b), status);
    Check(status, "comparison");
    return result;
}

std::string IcuCulture::SortKey(std::u16string_view text) const {
    std::string key;
    AppendSortKey(text, key);
    return key;
}

void IcuCulture::AppendSortKey(std::u16string_view text, std::string& keys) const {
    AppendCollatorSortKey(*parts_->collator, text, keys);
}

std::unique_ptr<platform::SortKeyMaker> IcuCulture::NewSortKeyMaker() const {
    // A collator of its own, sharing the culture's rules: one collator is not
    // documented as safe to use from several threads at once.
    std::unique_ptr<icu::Collator> collator(parts_->collator->clone());
    if (!collator) throw CultureError("collator copy");
    return std::make_unique<CollatorSortKeys>(std::move(collator));
}

platform::NumberConventions IcuCulture::Numbers() const { return parts_->numbers; }

std::u16string IcuCulture::ShortDate(int year, int month, int day) const {
    return parts_->Format(*parts_->shortDate, parts_->Instant(year, month, day, 0, 0, 0));
}

std::u16string IcuCulture::ShortTime(int hour, int minute, int second) const {
    return parts_->Format(*parts_->shortTime, parts_->Instant(1970, 1, 1, hour, minute, second));
}

}  // namespace posix
