#include "win32/WindowsLinkOpener.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "base/Utf.h"
#include "win32/WideText.h"

namespace win32 {

void WindowsLinkOpener::Open(const std::u16string& target) {
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // Default verb, no arguments, no working folder, no waiting; a failure is
    // ours to report, so the shell shows no error window of its own.
    request.fMask = SEE_MASK_FLAG_NO_UI;
    request.lpFile = Wide(target);
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request)) {
        throw platform::ShellError("the system could not open \"" + base::Utf16ToUtf8(target) + "\" (error " +
                                   std::to_string(GetLastError()) + ")");
    }
}

}  // namespace win32
