#include "browser/KeyText.h"

#include "base/Utf.h"

namespace browser {

std::u16string KeyText(std::optional<std::string_view> key) {
    return key ? base::Utf8ToUtf16(*key) : std::u16string(u"(null)");
}

// Decoding with replacement turns every non-empty name into a non-empty text.
bool HasKeyText(std::optional<std::string_view> key) { return !key || !key->empty(); }

}  // namespace browser
