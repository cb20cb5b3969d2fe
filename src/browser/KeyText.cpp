#include "browser/KeyText.h"

#include "base/Utf.h"

namespace browser {

std::u16string KeyText(const std::optional<std::string>& key) {
    return key ? base::Utf8ToUtf16(*key) : std::u16string(u"(null)");
}

bool HasKeyText(const std::optional<std::string>& key) { return !KeyText(key).empty(); }

}  // namespace browser
