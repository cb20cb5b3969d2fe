#include "win32/Services.h"

#include <windows.h>

#include "framework/EditorGateway.h"
#include "win32/LocalHeap.h"
#include "win32/MessageBoxDialogs.h"
#include "win32/WindowsCodePages.h"

namespace win32 {

void InstallServices() noexcept {
    static LocalHeap heap;
    static MessageBoxDialogs dialogs;
    static WindowsCodePages codePages;
    platform::Service<platform::NativeHeap>::Install(&heap);
    platform::Service<platform::Dialogs>::Install(&dialogs);
    platform::Service<platform::CodePages>::Install(&codePages);
    framework::EditorGateway::Install([](host::Hwnd window, std::uint32_t message, host::WParam wParam,
                                         host::LParam lParam) -> host::LResult {
        return SendMessageW(static_cast<HWND>(window), message, wParam, lParam);
    });
}

}  // namespace win32
