#include "win32/UiDispatcherWindow.h"

#include "win32/VisualStyles.h"

namespace win32 {
namespace {

constexpr wchar_t kClass[] = L"CorvaneUiDispatcher";
constexpr UINT kRunPosted = WM_APP + 0x2A;

}  // namespace

void UiDispatcherWindow::Post(std::function<void()> work) {
    HWND window = nullptr;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        window = window_;
    }
    if (window != nullptr) PostMessageW(window, kRunPosted, 0, 0);
}

void UiDispatcherWindow::AttachToCurrentThread() {
    {
        std::lock_guard lock(mutex_);
        if (window_ != nullptr) return;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &UiDispatcherWindow::Proc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kClass;
    if (RegisterClassExW(&wc) == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Left by an earlier load of this module.
        UnregisterClassW(kClass, wc.hInstance);
        RegisterClassExW(&wc);
    }
    HWND window = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
    if (window == nullptr) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        window_ = window;
        pending = !queue_.empty();
    }
    if (pending) PostMessageW(window, kRunPosted, 0, 0);
}

LRESULT CALLBACK UiDispatcherWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunPosted) {
        auto* self = reinterpret_cast<UiDispatcherWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) self->RunPosted();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void UiDispatcherWindow::RunPosted() {
    // One piece at a time: work that opens a message box runs a nested loop,
    // which may run the next pieces meanwhile, still in order.
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

}  // namespace win32
