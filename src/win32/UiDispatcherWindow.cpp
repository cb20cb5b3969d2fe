#include "win32/UiDispatcherWindow.h"

#include "framework/FailureReport.h"
#include "win32/VisualStyles.h"

namespace win32 {
namespace {

constexpr wchar_t kClass[] = L"CorvaneUiDispatcher";
constexpr UINT kRunPosted = WM_APP + 0x2A;

HWND CreateDispatcherWindow(WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kClass;
    if (RegisterClassExW(&wc) == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Left by an earlier load of this module that could not take it away.
        UnregisterClassW(kClass, wc.hInstance);
        RegisterClassExW(&wc);
    }
    return CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
}

}  // namespace

void UiDispatcherWindow::Post(std::function<void()> work) {
    HWND wake = nullptr;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        wake = TakeWake();
    }
    SendWake(wake);
}

HWND UiDispatcherWindow::TakeWake() {
    if (window_ == nullptr || wakePending_) return nullptr;
    wakePending_ = true;
    return window_;
}

void UiDispatcherWindow::SendWake(HWND window) {
    if (window == nullptr || PostMessageW(window, kRunPosted, 0, 0)) return;
    // The thread's queue is full or the window went meanwhile: the next post tries again.
    std::lock_guard lock(mutex_);
    if (window_ == window) wakePending_ = false;
}

void UiDispatcherWindow::Attach() {
    if (attachments_++ > 0) return;
    const HWND window = CreateDispatcherWindow(&UiDispatcherWindow::Proc);
    if (window == nullptr) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    HWND wake = nullptr;
    {
        std::lock_guard lock(mutex_);
        window_ = window;
        wakePending_ = false;
        if (!queue_.empty()) wake = TakeWake();
    }
    SendWake(wake);
}

void UiDispatcherWindow::Detach() noexcept {
    // Release may have taken everything away already (the module going first).
    if (attachments_ > 0 && --attachments_ > 0) return;
    Release();
}

void UiDispatcherWindow::Release() noexcept {
    attachments_ = 0;
    HWND window = nullptr;
    {
        std::lock_guard lock(mutex_);
        window = window_;
        window_ = nullptr;
        wakePending_ = false;  // a wake posted to the window goes with it
    }
    if (window != nullptr) {
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
            DestroyWindow(window);
        } else {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
    UnregisterClassW(kClass, ThisModule());
}

LRESULT CALLBACK UiDispatcherWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunPosted) return DefWindowProcW(window, message, wParam, lParam);
    framework::Guarded(&framework::ReportFailureOnce, [&] {
        auto* self = reinterpret_cast<UiDispatcherWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) self->RunPosted();
    });
    return 0;
}

void UiDispatcherWindow::RunPosted() {
    {
        std::lock_guard lock(mutex_);
        wakePending_ = false;  // the wake that brought us here
    }
    // One wake runs the whole queue, one piece at a time, each under the
    // guard: a failing piece is reported (once, like every callback's, should
    // it fail again and again) and the next ones still run.
    for (;;) {
        std::function<void()> work;
        HWND wake = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
            // A piece that opens a message box runs a nested message loop: a
            // wake on its way lets that loop run the pieces after it, in order.
            if (!queue_.empty()) wake = TakeWake();
        }
        SendWake(wake);
        framework::Guarded(&framework::ReportFailureOnce, work);
    }
}

}  // namespace win32
