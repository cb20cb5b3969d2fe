// What the Windows tests look up about their own process: files beside the
// test program (the DLL is built there) and the toolkit's dispatcher window.
#pragma once

#include <windows.h>

#include <string>

namespace win32_test {

inline constexpr wchar_t kDispatcherClass[] = L"CorvaneUiDispatcher";

inline std::wstring BesideThisProgram(const std::wstring& file) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + file;
}

// This process's one among the message-only windows of the dispatcher's class:
// other test programs on the same desktop have theirs.
inline HWND ThisProcessDispatcherWindow() {
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kDispatcherClass, nullptr); window != nullptr;
         window = FindWindowExW(HWND_MESSAGE, window, kDispatcherClass, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

}  // namespace win32_test
