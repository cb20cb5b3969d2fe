#include "win32/MessageBoxDialogs.h"

#include <windows.h>

#include "win32/WideText.h"

namespace win32 {

void MessageBoxDialogs::ShowMessage(const std::u16string& text, const std::u16string& caption,
                                    platform::MessageIcon icon, platform::MessageOwner owner) {
    UINT style = MB_OK;
    if (icon == platform::MessageIcon::Error) style |= MB_ICONERROR;
    // With no owner named, the active window owns the box (and is disabled while it is open).
    HWND ownerWindow = owner == platform::MessageOwner::ActiveWindow ? GetActiveWindow() : nullptr;
    MessageBoxW(ownerWindow, Wide(text), Wide(caption), style);
}

}  // namespace win32
