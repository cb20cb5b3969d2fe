// A small English-like culture for tests: letters order alphabetically with
// lower case before upper case on a tie ("a" < "b" < "B"), unlike their code
// order; dates as M/d/yyyy and times as h:mm AM/PM.
#pragma once

#include <cstdio>
#include <string>

#include "base/Utf.h"
#include "platform/Culture.h"

namespace fakes {

class FakeCulture : public platform::Culture {
public:
    int Compare(std::u16string_view a, std::u16string_view b) const override {
        const int order = SortKey(a).compare(SortKey(b));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    std::string SortKey(std::u16string_view text) const override {
        // Letters by their lower-case form first, then lower before upper case.
        std::string key;
        for (const char16_t c : text) {
            const char16_t folded = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
            key.push_back(static_cast<char>(folded >> 8));
            key.push_back(static_cast<char>(folded & 0xFF));
        }
        key.push_back('\0');
        for (const char16_t c : text) key.push_back(c >= u'A' && c <= u'Z' ? '\2' : '\1');
        return key;
    }
    platform::NumberConventions Numbers() const override { return {}; }
    std::u16string ShortDate(int year, int month, int day) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
        return base::Widen(text);
    }
    std::u16string ShortTime(int hour, int minute, int) const override {
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute,
                      hour < 12 ? "AM" : "PM");
        return base::Widen(text);
    }
};

}  // namespace fakes
