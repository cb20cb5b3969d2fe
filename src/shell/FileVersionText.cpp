#include "shell/FileVersionText.h"

#include <vector>

namespace shell {

std::u16string FileVersionText(const platform::VersionResource* resource) {
    if (resource == nullptr) return {};
    const std::vector<std::u16string> translations = resource->Translations();
    const std::u16string first = translations.empty() ? u"040904E4" : translations.front();
    std::vector<std::u16string> tables{first};
    for (const char16_t* fallback : {u"040904B0", u"040904E4", u"04090000"}) {
        if (fallback != first) tables.emplace_back(fallback);
    }
    for (const std::u16string& table : tables) {
        const auto version = resource->String(table, u"FileVersion");
        if (version && !version->empty()) return *version;
    }
    return {};
}

}  // namespace shell
