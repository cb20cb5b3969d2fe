#include "win32/NlsCulture.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "win32/WideText.h"

namespace win32 {
namespace {

using platform::CultureError;

// A text for the W functions: never a null pointer, with a length they accept.
struct Counted {
    const wchar_t* text;
    int length;
};

Counted Count(std::u16string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw CultureError("text too long for the culture");
    if (text.empty()) return {L"", 0};
    return {reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size())};
}

std::u16string LocaleText(LCTYPE type) {
    const int units = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, nullptr, 0);
    if (units <= 0) throw CultureError("the user's regional settings cannot be read");
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text.data(), units) <= 0) {
        throw CultureError("the user's regional settings cannot be read");
    }
    return FromWide(text.c_str());
}

// The sort key of the text in the named locale (LOCALE_NAME_USER_DEFAULT: the
// user's, as it is at the call) appended to keys.
void AppendLocaleSortKey(LPCWSTR locale, std::u16string_view text, std::string& keys) {
    // An empty text goes as an empty zero-terminated one: a length of 0 is refused.
    const Counted source = text.empty() ? Counted{L"", -1} : Count(text);
    const auto map = [&](char* out, int bytes) {
        return LCMapStringEx(locale, LCMAP_SORTKEY, source.text, source.length, reinterpret_cast<LPWSTR>(out), bytes,
                             nullptr, nullptr, 0);
    };
    const std::size_t start = keys.size();
    // Room for a typical key first; asked how much it needs when that is not enough.
    int room = static_cast<int>(std::min<std::size_t>(4 * text.size() + 32, INT_MAX));
    keys.resize(start + static_cast<std::size_t>(room));
    int bytes = map(keys.data() + start, room);
    if (bytes <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        room = map(nullptr, 0);
        if (room > 0) {
            keys.resize(start + static_cast<std::size_t>(room));
            bytes = map(keys.data() + start, room);
        }
    }
    if (bytes <= 0) {
        keys.resize(start);
        throw CultureError("no sort key for the text");
    }
    keys.resize(start + static_cast<std::size_t>(bytes) - 1);  // without the closing zero
}

// Sort keys in the locale the user had when the maker was made. The system's
// sort keys keep no state between calls: any thread may make them.
class LocaleSortKeys : public platform::SortKeyMaker {
public:
    LocaleSortKeys() {
        if (GetUserDefaultLocaleName(locale_, LOCALE_NAME_MAX_LENGTH) <= 0) {
            throw CultureError("the user's regional settings cannot be read");
        }
    }
    void AppendSortKey(std::u16string_view text, std::string& keys) const override {
        AppendLocaleSortKey(locale_, text, keys);
    }

private:
    wchar_t locale_[LOCALE_NAME_MAX_LENGTH];
};

WORD Field(int value) {
    if (value < 0 || value > 0xFFFF) throw CultureError("the calendar has no such date or time");
    return static_cast<WORD>(value);
}

// The years a system time holds: later ones overflow its file time, and
// the system's date functions take some of them and refuse others.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;

// The fields as a valid system time, or the failure.
SYSTEMTIME Fields(int year, int month, int day, int hour, int minute, int second) {
    if (year < kFirstYear || year > kLastYear) throw CultureError("the calendar has no such date or time");
    SYSTEMTIME time{};
    time.wYear = Field(year);
    time.wMonth = Field(month);
    time.wDay = Field(day);
    time.wHour = Field(hour);
    time.wMinute = Field(minute);
    time.wSecond = Field(second);
    FILETIME checked;
    if (!SystemTimeToFileTime(&time, &checked)) throw CultureError("the calendar has no such date or time");
    return time;
}

template <class Format>
std::u16string Formatted(Format format) {
    const int units = format(nullptr, 0);
    if (units <= 0) throw CultureError("the date or time cannot be shown in the user's format");
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    if (format(text.data(), units) <= 0) throw CultureError("the date or time cannot be shown in the user's format");
    return FromWide(text.c_str());
}

}  // namespace

int NlsCulture::Compare(std::u16string_view a, std::u16string_view b) const {
    const Counted first = Count(a), second = Count(b);
    const int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, first.text, first.length, second.text,
                                       second.length, nullptr, nullptr, 0);
    if (result == 0) throw CultureError("the texts cannot be compared");
    return result - CSTR_EQUAL;
}

std::string NlsCulture::SortKey(std::u16string_view text) const {
    std::string key;
    AppendSortKey(text, key);
    return key;
}

void NlsCulture::AppendSortKey(std::u16string_view text, std::string& keys) const {
    AppendLocaleSortKey(LOCALE_NAME_USER_DEFAULT, text, keys);
}

std::unique_ptr<platform::SortKeyMaker> NlsCulture::NewSortKeyMaker() const {
    return std::make_unique<LocaleSortKeys>();
}

platform::NumberConventions NlsCulture::Numbers() const {
    platform::NumberConventions numbers;
    numbers.decimalSeparator = LocaleText(LOCALE_SDECIMAL);
    numbers.groupSeparator = LocaleText(LOCALE_STHOUSAND);
    numbers.negativeSign = LocaleText(LOCALE_SNEGATIVESIGN);
    // Regional settings commonly leave the positive sign empty; the default "+" is what is typed then.
    if (std::u16string sign = LocaleText(LOCALE_SPOSITIVESIGN); !sign.empty()) numbers.positiveSign = std::move(sign);
    return numbers;
}

std::u16string NlsCulture::ShortDate(int year, int month, int day) const {
    const SYSTEMTIME date = Fields(year, month, day, 0, 0, 0);
    return Formatted([&](LPWSTR out, int units) {
        return GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, out, units, nullptr);
    });
}

std::u16string NlsCulture::ShortTime(int hour, int minute, int second) const {
    const SYSTEMTIME time = Fields(2000, 1, 1, hour, minute, second);
    return Formatted([&](LPWSTR out, int units) {
        return GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, out, units);
    });
}

}  // namespace win32
