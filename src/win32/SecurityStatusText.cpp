/*
 * Builds one line of text for a status code: the system's message with its trailing line break and
 * full stop cut off, then the code in brackets, or "error 0x..." when the system has no message.
 */
#include "win32/SecurityStatusText.h"

#include <windows.h>

#include <cstdio>

#include "base/Utf.h"

namespace win32 {

std::string SecurityStatusText(std::int32_t status) {
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string sentence;
    if (length > 0 && text != nullptr)
        sentence = base::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
    if (text != nullptr) ::LocalFree(text);
    while (!sentence.empty() &&
           (sentence.back() == '\r' || sentence.back() == '\n' || sentence.back() == ' ' || sentence.back() == '.'))
        sentence.pop_back();
    char code[16];
    // The cast through uint32_t keeps a negative status at eight digits: -1 gives 0xFFFFFFFF,
    // which fits the buffer.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(static_cast<std::uint32_t>(status)));
    return sentence.empty() ? std::string("error ") + code : sentence + " (" + code + ")";
}

}  // namespace win32
