#include "browser/DocumentBytes.h"

#include <optional>

#include "base/Utf.h"
#include "platform/CodePages.h"

namespace browser {
namespace {

constexpr std::uint32_t kAnsiCodePage = 0;
constexpr std::uint32_t kUtf8CodePage = 65001;

}  // namespace

std::string DocumentBytes(std::u16string_view text, std::uint32_t codePage) {
    const platform::CodePages& converter = platform::CodePageConverter();
    if (codePage == kAnsiCodePage) codePage = converter.AnsiCodePage();
    if (codePage != kUtf8CodePage) {
        if (std::optional<std::string> bytes = converter.Encode(codePage, text)) return std::move(*bytes);
    }
    return base::Utf16ToUtf8(text);
}

}  // namespace browser
