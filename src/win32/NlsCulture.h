// The culture of the user's regional settings through Windows NLS, read
// afresh on every call so that a change of the settings applies at once.
#pragma once

#include "platform/Culture.h"

namespace win32 {

class NlsCulture : public platform::Culture {
public:
    int Compare(std::u16string_view a, std::u16string_view b) const override;
    std::string SortKey(std::u16string_view text) const override;
    void AppendSortKey(std::u16string_view text, std::string& keys) const override;
    std::unique_ptr<platform::SortKeyMaker> NewSortKeyMaker() const override;
    platform::NumberConventions Numbers() const override;
    std::u16string ShortDate(int year, int month, int day) const override;
    std::u16string ShortTime(int hour, int minute, int second) const override;
};

}  // namespace win32
