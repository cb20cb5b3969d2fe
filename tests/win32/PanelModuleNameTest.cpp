// The real Corvane.dll registers its panel under the file name it was loaded
// from, byte for byte: the editor restores a docked panel at start-up by
// matching that name against its plug-ins' library file names.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/NppMessages.h"
#include "host/NppRecords.h"

namespace {

using SetInfoFn = void (*)(host::NppData);
using GetFuncsArrayFn = host::FuncItem* (*)(int*);
using BeNotifiedFn = void (*)(host::Notification*);

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder;
}

// The editor's main window as far as the panel's construction needs it: the
// configuration folder, and the module name of each docking registration,
// copied as bytes with its NUL while the record is handed over.
class EditorWindow {
public:
    explicit EditorWindow(std::wstring configFolder) : configFolder_(std::move(configFolder)) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &EditorWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CorvaneTestEditor";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~EditorWindow() { DestroyWindow(window_); }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    HWND Handle() const { return window_; }
    std::vector<std::string> moduleNames;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        if (message == host::NPPM_GETPLUGINSCONFIGDIR) {
            if (lParam == 0) return static_cast<LRESULT>(self->configFolder_.size());
            std::memcpy(reinterpret_cast<wchar_t*>(lParam), self->configFolder_.c_str(),
                        (self->configFolder_.size() + 1) * sizeof(wchar_t));
            return TRUE;
        }
        if (message == host::NPPM_DMMREGASDCKDLG) {
            const auto* name = reinterpret_cast<const host::TbData*>(lParam)->pszModuleName;
            const auto* bytes = reinterpret_cast<const char*>(name);
            std::size_t units = 0;
            while (name[units] != u'\0') ++units;
            self->moduleNames.emplace_back(bytes, bytes + (units + 1) * sizeof(char16_t));
            return TRUE;
        }
        if (message >= host::NPPMSG && message <= host::NPPMSG + 200) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    std::wstring configFolder_;
    HWND window_ = nullptr;
};

// A fresh folder under the system's temporary folder, removed with what it holds.
class TemporaryFolder {
public:
    TemporaryFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"corvane-module-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TemporaryFolder() {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// The module name the library at path registers its panel under, as bytes:
// the editor's setInfo, menu and command ids, then "Show dialog" and shutdown.
std::string RegisteredModuleName(const std::wstring& library, const std::wstring& configFolder) {
    HMODULE module = LoadLibraryW(library.c_str());
    EXPECT_NE(module, nullptr) << GetLastError();
    if (module == nullptr) return {};
    const auto get = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
    const auto setInfo = reinterpret_cast<SetInfoFn>(get("setInfo"));
    const auto getFuncsArray = reinterpret_cast<GetFuncsArrayFn>(get("getFuncsArray"));
    const auto beNotified = reinterpret_cast<BeNotifiedFn>(get("beNotified"));

    std::string name;
    {
        EditorWindow editor(configFolder);
        setInfo({editor.Handle(), reinterpret_cast<host::Hwnd>(0x10020), reinterpret_cast<host::Hwnd>(0x10030)});
        int count = 0;
        host::FuncItem* records = getFuncsArray(&count);
        EXPECT_EQ(count, 4);
        if (records != nullptr) records[0].PFunc();  // "Show dialog"
        host::Notification shutdown{};
        shutdown.nmhdr.hwndFrom = editor.Handle();
        shutdown.nmhdr.code = host::NPPN_SHUTDOWN;
        beNotified(&shutdown);
        EXPECT_EQ(editor.moduleNames.size(), 1u);
        if (!editor.moduleNames.empty()) name = editor.moduleNames.front();
    }
    FreeLibrary(module);
    return name;
}

// UTF-16 bytes of the text and its NUL.
std::string Utf16Bytes(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const char*>(text.c_str());
    return std::string(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

TEST(PanelModuleName, IsTheLibrarysFileNameAsLoadedAlsoWhenRenamed) {
    const TemporaryFolder folder;
    const std::wstring original = ProgramFolder() + L"Corvane.dll";
    EXPECT_EQ(RegisteredModuleName(original, folder.Path()), Utf16Bytes(L"Corvane.dll"));

    // Another folder, another name, another letter case: taken as it is.
    const std::wstring renamed = folder.Path() + L"\\corvane Copy (2).DLL";
    ASSERT_TRUE(CopyFileW(original.c_str(), renamed.c_str(), TRUE)) << GetLastError();
    EXPECT_EQ(RegisteredModuleName(renamed, folder.Path()), Utf16Bytes(L"corvane Copy (2).DLL"));
}

}  // namespace
