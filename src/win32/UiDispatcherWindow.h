// The UI dispatcher of the Windows back end: a message-only window on the
// UI thread; posting from any thread queues the work and wakes the window
// with PostMessageW, and the UI thread's message loop runs it.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "toolkit/Dispatcher.h"

namespace win32 {

class UiDispatcherWindow : public toolkit::Dispatcher {
public:
    void Post(std::function<void()> work) override;
    // Creates the window on the calling thread, which becomes the UI
    // thread, unless it exists already. Work posted before runs then.
    void AttachToCurrentThread();

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPosted();

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    HWND window_ = nullptr;
};

}  // namespace win32
