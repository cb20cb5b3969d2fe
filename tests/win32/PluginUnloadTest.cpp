// The real Corvane.dll leaves no window procedure of its own behind: the UI
// dispatcher's message-only window goes at shutdown, and at unloading
// whatever is still there goes with its class, also when another thread
// unloads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "host/NppMessages.h"
#include "host/NppRecords.h"
#include "support/win32/ThisProcess.h"

namespace {

using namespace win32_test;

using SetInfoFn = void (*)(host::NppData);
using GetFuncsArrayFn = host::FuncItem* (*)(int*);
using BeNotifiedFn = void (*)(host::Notification*);

constexpr const wchar_t* kToolkitClasses[] = {L"CorvaneToolkitForm", L"CorvaneToolkitContainer", L"CorvaneToolkitLink"};

bool Registered(HMODULE module, const wchar_t* className) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return GetClassInfoExW(module, className, &wc) != FALSE;
}

// The editor's main window as far as the panel needs one: it names a
// configuration folder of the test's own and answers every other message 0.
class EditorWindow {
public:
    explicit EditorWindow(std::wstring configFolder) : configFolder_(std::move(configFolder)) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PluginUnloadEditor";
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"editor", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  wc.hInstance, this);
    }
    ~EditorWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == host::NPPM_GETPLUGINSCONFIGDIR && self != nullptr) {
            const std::wstring& folder = self->configFolder_;
            if (wParam == 0) return static_cast<LRESULT>(folder.size());
            wcsncpy(reinterpret_cast<wchar_t*>(lParam), folder.c_str(), wParam);
            return TRUE;
        }
        if (message >= host::NPPMSG && message < host::NPPMSG + 200) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    std::wstring configFolder_;
    HWND window_ = nullptr;
};

class PluginUnload : public testing::Test {
protected:
    PluginUnload()
        : folder_(std::filesystem::temp_directory_path() / ("corvane-unload-" + std::to_string(GetCurrentProcessId()))),
          editor_((std::filesystem::create_directories(folder_), folder_.wstring())) {}

    ~PluginUnload() override {
        if (module != nullptr) FreeLibrary(module);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The editor's start-up, then "Show dialog": the panel, and with it the dispatcher's window.
    void LoadAndShowThePanel() {
        module = LoadLibraryW(BesideThisProgram(L"Corvane.dll").c_str());
        ASSERT_NE(module, nullptr);
        const HWND editor = editor_.Handle();
        Get<SetInfoFn>("setInfo")({editor, editor, editor});
        int count = 0;
        host::FuncItem* items = Get<GetFuncsArrayFn>("getFuncsArray")(&count);
        ASSERT_GE(count, 1);
        items[0].PFunc();
        ASSERT_NE(ThisProcessDispatcherWindow(), nullptr);
        ASSERT_TRUE(Registered(module, kDispatcherClass));
    }

    void Shutdown() {
        host::Notification shutdown{};
        shutdown.nmhdr.hwndFrom = editor_.Handle();
        shutdown.nmhdr.code = host::NPPN_SHUTDOWN;
        Get<BeNotifiedFn>("beNotified")(&shutdown);
    }

    // What an editor that unloads the plug-in without a shutdown leaves:
    // the panel's window gone (by whatever means), its form still holding on.
    void DestroyThePanelsWindow() {
        HWND panel = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) {
                wchar_t name[64] = L"";
                GetClassNameW(window, name, 64);
                if (std::wstring(name) != L"CorvaneToolkitForm") return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&panel));
        ASSERT_NE(panel, nullptr);
        DestroyWindow(panel);
    }

    void Unload() {
        FreeLibrary(module);
        unloaded = module;
        module = nullptr;
    }

    template <class Fn>
    Fn Get(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    HMODULE module = nullptr;
    HMODULE unloaded = nullptr;  // the handle the module had, to look its classes up by

private:
    std::filesystem::path folder_;
    EditorWindow editor_;
};

TEST_F(PluginUnload, ShutdownTakesTheDispatchersWindowAndItsClassAway) {
    LoadAndShowThePanel();
    Shutdown();
    EXPECT_EQ(ThisProcessDispatcherWindow(), nullptr);
    EXPECT_FALSE(Registered(module, kDispatcherClass));
    Unload();
    for (const wchar_t* name : kToolkitClasses) EXPECT_FALSE(Registered(unloaded, name)) << name;
}

TEST_F(PluginUnload, UnloadingWithoutShutdownTakesTheWindowAndTheClassesAway) {
    LoadAndShowThePanel();
    DestroyThePanelsWindow();
    ASSERT_NE(ThisProcessDispatcherWindow(), nullptr);
    Unload();
    EXPECT_EQ(ThisProcessDispatcherWindow(), nullptr);
    EXPECT_FALSE(Registered(unloaded, kDispatcherClass));
    for (const wchar_t* name : kToolkitClasses) EXPECT_FALSE(Registered(unloaded, name)) << name;
}

TEST_F(PluginUnload, UnloadingOnAnotherThreadClosesTheWindowThroughItsOwnThread) {
    LoadAndShowThePanel();
    DestroyThePanelsWindow();
    const HWND dispatcher = ThisProcessDispatcherWindow();
    std::thread([&] { Unload(); }).join();
    // No longer ours to run: the system's default procedure has it, and closes it.
    EXPECT_EQ(GetWindowLongPtrW(dispatcher, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_FALSE(IsWindow(dispatcher));
}

}  // namespace
