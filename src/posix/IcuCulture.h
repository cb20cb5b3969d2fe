// A culture of ICU, named by a locale such as "en-US" or "de-DE": the culture
// of native builds and tests.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Culture.h"

namespace posix {

class IcuCulture : public platform::Culture {
public:
    // Throws platform::CultureError when ICU cannot set the locale up.
    explicit IcuCulture(std::string_view localeName);
    ~IcuCulture() override;
    IcuCulture(const IcuCulture&) = delete;
    IcuCulture& operator=(const IcuCulture&) = delete;

    int Compare(std::u16string_view a, std::u16string_view b) const override;
    std::string SortKey(std::u16string_view text) const override;
    void AppendSortKey(std::u16string_view text, std::string& keys) const override;
    std::unique_ptr<platform::SortKeyMaker> NewSortKeyMaker() const override;
    platform::NumberConventions Numbers() const override;
    std::u16string ShortDate(int year, int month, int day) const override;
    std::u16string ShortTime(int hour, int minute, int second) const override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace posix
