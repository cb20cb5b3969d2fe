// Forms and the containers inside them (table layout panels, group boxes).
#include <windows.h>

#include "toolkit/Message.h"
#include "win32/HwndPeers.h"
#include "win32/NativeWindow.h"
#include "win32/UiDispatcherWindow.h"
#include "win32/UiFont.h"

namespace win32 {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

DWORD ChildStyle(const toolkit::Control& control, DWORD style) {
    return WS_CHILD | style | (control.Visible() ? WS_VISIBLE : 0);
}

SIZE WindowSizeFor(toolkit::Size client, DWORD style, DWORD exStyle) {
    RECT rect{0, 0, client.Width, client.Height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

class FormWindow : public WindowPeer<toolkit::FormPeer> {
public:
    FormWindow(toolkit::Form& form, const UiFont& font, UiDispatcherWindow& dispatcher)
        : WindowPeer(form), dispatcher_(dispatcher), form_(form) {
        const SIZE size = WindowSizeFor(form.ClientSize(), kFormStyle, kFormExStyle);
        Create(form, kFormClass, kFormStyle, kFormExStyle, nullptr, font, true, size.cx, size.cy);
        if (form.Visible()) ShowWindow(Hwnd(), SW_SHOWNA);
    }

    // A form that another window has taken in as its child keeps the size
    // that window gives it; the model learns that size instead.
    void SetBounds(const toolkit::Rect& bounds) override {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(Hwnd(), GWL_STYLE));
        if (style & WS_CHILD) {
            RECT client{};
            GetClientRect(Hwnd(), &client);
            form_.OnNativeResized({client.right, client.bottom});
            return;
        }
        const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE));
        const SIZE size = WindowSizeFor(bounds.Size(), style, exStyle);
        SetWindowPos(Hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void DefaultWndProc(toolkit::Message& message) override {
        message.Result = ToolkitProc(message.Msg, message.WParam, message.LParam);
    }

    void ShowModal() override {
        const HWND owner = GetActiveWindow();
        if (owner != nullptr) {
            // Owned, it stays above the owner; disabled, the owner takes no input meanwhile.
            SetWindowLongPtrW(Hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
            EnableWindow(owner, FALSE);
        }
        modal_ = true;
        closed_ = false;
        ShowWindow(Hwnd(), SW_SHOW);
        form_.SelectFirstControl();
        MSG msg{};
        bool quit = false;
        while (!closed_) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got <= 0) {
                quit = got == 0;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Enabled before the form hides, so that the owner becomes active again.
        if (owner != nullptr) EnableWindow(owner, TRUE);
        ShowWindow(Hwnd(), SW_HIDE);
        if (owner != nullptr) SetActiveWindow(owner);
        modal_ = false;
        if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    }

    void Close() override {
        if (modal_) {
            closed_ = true;
            PostMessageW(Hwnd(), WM_NULL, 0, 0);  // wakes the modal loop
        } else {
            ShowWindow(Hwnd(), SW_HIDE);
        }
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Until the form knows its window (and once it has let go of it), nothing reaches its WndProc.
        if (form_.Peer() != this) return ToolkitProc(message, wParam, lParam);
        toolkit::Message m{Hwnd(), message, wParam, static_cast<platform::LParam>(lParam), 0};
        form_.DispatchWindowMessage(m);
        return m.Result;
    }

private:
    LRESULT ToolkitProc(UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        switch (message) {
            case WM_COMMAND:
            case WM_NOTIFY:
                if (Reflect(message, wParam, lParam, result)) return result;
                break;
            case WM_SIZE:
                if (wParam != SIZE_MINIMIZED) form_.OnNativeResized({LOWORD(lParam), HIWORD(lParam)});
                break;
            case WM_CLOSE:
                Close();
                return 0;
            case WM_ACTIVATE:
                if (LOWORD(wParam) == WA_INACTIVE) {
                    const HWND focus = GetFocus();
                    if (focus != nullptr && IsChild(Hwnd(), focus)) lastFocus_ = focus;
                } else if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(Hwnd(), lastFocus_)) {
                    SetFocus(lastFocus_);
                } else {
                    form_.SelectFirstControl();
                }
                return 0;
            default:
                break;
        }
        return WindowPeer::WindowProc(message, wParam, lParam);
    }

    // Before the window: asynchronous completions come back to this thread.
    UiDispatcherWindow::Attachment dispatcher_;
    toolkit::Form& form_;
    bool modal_ = false;
    bool closed_ = false;
    HWND lastFocus_ = nullptr;
};

class ContainerWindow : public WindowPeer<toolkit::ControlPeer> {
public:
    ContainerWindow(toolkit::Control& control, HWND parent, const UiFont& font) : WindowPeer(control), font_(font) {
        Create(control, kContainerClass, ChildStyle(control, WS_CLIPCHILDREN | WS_CLIPSIBLINGS), WS_EX_CONTROLPARENT,
               parent, font, true);
    }

    void SetText(const std::u16string& text) override {
        WindowPeer::SetText(text);
        InvalidateRect(Hwnd(), nullptr, TRUE);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if ((message == WM_COMMAND || message == WM_NOTIFY) && Reflect(message, wParam, lParam, result)) return result;
        if (message == WM_PAINT && control_.Kind() == toolkit::ControlKind::GroupBox) {
            PaintGroupBox();
            return 0;
        }
        return WindowPeer::WindowProc(message, wParam, lParam);
    }

private:
    // An etched frame with the caption set into its top edge.
    void PaintGroupBox() {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(Hwnd(), &paint);
        RECT client{};
        GetClientRect(Hwnd(), &client);
        RECT frame = client;
        frame.top = font_.Height() / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        const std::u16string caption = u" " + control_.Text() + u" ";
        if (!control_.Text().empty()) {
            const HGDIOBJ previous = SelectObject(dc, font_.Handle());
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            TextOutW(dc, 6, 0, Wide(caption), static_cast<int>(caption.size()));
            SelectObject(dc, previous);
        }
        EndPaint(Hwnd(), &paint);
    }

    const UiFont& font_;
};

}  // namespace

std::unique_ptr<toolkit::FormPeer> CreateFormWindow(toolkit::Form& form, const UiFont& font,
                                                    UiDispatcherWindow& dispatcher) {
    return std::make_unique<FormWindow>(form, font, dispatcher);
}

std::unique_ptr<toolkit::ControlPeer> CreateContainerWindow(toolkit::Control& control, HWND parent,
                                                            const UiFont& font) {
    return std::make_unique<ContainerWindow>(control, parent, font);
}

}  // namespace win32
