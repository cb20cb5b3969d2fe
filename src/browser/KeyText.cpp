#include "browser/KeyText.h"

#include "base/Utf.h"

namespace browser {

std::u16string KeyText(const std::optional<std::string>& key) {
    return key ? base::Utf8ToUtf16(*key) : std::u16string(u"(null)");
}

// Decoding with replacement turns every non-empty name into a non-empty text.
bool HasKeyText(const std::optional<std::string>& key) { return !key || !key->empty(); }

}  // namespace browser
