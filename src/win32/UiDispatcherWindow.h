// The UI dispatcher of the Windows back end: a message-only window on the
// UI thread. Posting from any thread queues the work and, unless a wake is
// already on its way, wakes the window with one PostMessageW; the UI
// thread's message loop then runs everything queued.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "toolkit/Dispatcher.h"

namespace win32 {

class UiDispatcherWindow : public toolkit::Dispatcher {
public:
    // Keeps the dispatcher's window while it lives. The first creates the
    // window on the calling thread, which becomes the UI thread; the last to
    // go destroys the window and unregisters its class, so that nothing of
    // ours stays behind in the editor once the panel has gone. Work posted
    // while there is no window runs once there is one. UI thread only.
    class Attachment {
    public:
        explicit Attachment(UiDispatcherWindow& dispatcher) : dispatcher_(dispatcher) { dispatcher_.Attach(); }
        ~Attachment() { dispatcher_.Detach(); }
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;

    private:
        UiDispatcherWindow& dispatcher_;
    };

    void Post(std::function<void()> work) override;

    // Takes the window and its class away now, whatever is attached: the
    // module is being unloaded and its window procedure with it. On another
    // thread than the window's, the window is handed to the system's default
    // procedure and closed through its own thread's loop.
    void Release() noexcept;

private:
    void Attach();
    void Detach() noexcept;
    // Marks a wake as on its way and returns the window to post it to, or
    // null when one is on its way already or there is no window. Under mutex_.
    HWND TakeWake();
    void SendWake(HWND window);
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPosted();

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    HWND window_ = nullptr;
    bool wakePending_ = false;  // a wake message is posted and not yet handled
    int attachments_ = 0;       // UI thread only
};

}  // namespace win32
