#include "win32/WindowsCodePages.h"

#include <windows.h>

namespace win32 {

std::uint32_t WindowsCodePages::AnsiCodePage() const { return GetACP(); }

std::optional<std::string> WindowsCodePages::Encode(std::uint32_t codePage, std::u16string_view text) const {
    if (!IsValidCodePage(codePage)) return std::nullopt;
    if (text.empty()) return std::string();
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // UTF-7 and UTF-8 take no default character; every other page gets '?'
    // where neither an exact nor a best-fit character exists.
    const bool unicodePage = codePage == CP_UTF7 || codePage == CP_UTF8;
    const char* fallback = unicodePage ? nullptr : "?";
    const int needed = WideCharToMultiByte(codePage, 0, source, length, nullptr, 0, fallback, nullptr);
    if (needed <= 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(codePage, 0, source, length, bytes.data(), needed, fallback, nullptr) != needed) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace win32
