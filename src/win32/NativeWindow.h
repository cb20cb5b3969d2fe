// One native window behind a toolkit peer: created from one of the
// toolkit's own classes or a subclassed system control, destroyed with the
// peer. Messages reach WindowProc; notifications that a control sends its
// parent come back to the control's own window object (OnReflected).
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/Backend.h"
#include "toolkit/Control.h"
#include "win32/WideText.h"

namespace win32 {

class UiFont;

// The toolkit's own window classes.
inline constexpr wchar_t kFormClass[] = L"CorvaneToolkitForm";
inline constexpr wchar_t kContainerClass[] = L"CorvaneToolkitContainer";
inline constexpr wchar_t kLinkClass[] = L"CorvaneToolkitLink";

class NativeWindow {
public:
    NativeWindow() = default;
    virtual ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    HWND Hwnd() const { return hwnd_; }

    // WM_COMMAND or WM_NOTIFY from a child window: handed to that child's
    // window object; false when it has none or does not handle it.
    static bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The toolkit's own classes, unregistered as the module goes: a class
    // outlives its module otherwise, with a window procedure in freed code.
    // A class that still has windows stays.
    static void UnregisterClasses() noexcept;

protected:
    // A window of one of the toolkit's classes (ownClass) or a system control.
    void Create(toolkit::Control& control, const wchar_t* className, DWORD style, DWORD exStyle, HWND parent,
                const UiFont& font, bool ownClass, int width = 0, int height = 0);
    // A window that another window owns (a list view's header); never destroyed here.
    void Adopt(toolkit::Control& control, HWND window);
    // Called before the window is destroyed by the peer.
    void StopDispatching() { dispatching_ = false; }
    bool Dispatching() const { return dispatching_; }

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }
    virtual bool OnReflected(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // The class's or the system control's own handling.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // The toolkit's classes, once per load of this module.
    static void RegisterClasses();
    static LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    bool ownClass_ = false;
    bool adopted_ = false;
    bool dispatching_ = false;
};

// The keys the toolkit sees for a key message: the virtual key with the
// modifier keys held at the time.
toolkit::Keys KeyDataOf(WPARAM virtualKey);

// What every toolkit window does with keys, characters, dialog codes and
// being shown or hidden; true when the message needs nothing more.
bool HandleCommonMessage(toolkit::Control& control, bool& suppressCharacter, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result);

template <class Interface>
class WindowPeer : public Interface, public NativeWindow {
public:
    explicit WindowPeer(toolkit::Control& control) : control_(control) {}
    ~WindowPeer() override { StopDispatching(); }

    platform::Hwnd Handle() const override { return Hwnd(); }
    void SetBounds(const toolkit::Rect& b) override {
        SetWindowPos(Hwnd(), nullptr, b.X, b.Y, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetText(const std::u16string& text) override { SetWindowTextW(Hwnd(), Wide(text)); }
    void SetVisible(bool visible) override { ShowWindow(Hwnd(), visible ? SW_SHOWNA : SW_HIDE); }
    void SetEnabled(bool enabled) override { EnableWindow(Hwnd(), enabled ? TRUE : FALSE); }
    void Focus() override { SetFocus(Hwnd()); }
    bool HasFocus() const override { return Hwnd() != nullptr && GetFocus() == Hwnd(); }
    std::uint32_t ExtendedStyle() const override {
        return static_cast<std::uint32_t>(GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE));
    }
    void SetExtendedStyle(std::uint32_t style) override {
        SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, static_cast<LONG_PTR>(style));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (message == WM_GETDLGCODE) return CommonDialogCode(wParam, lParam);
        if (HandleCommonMessage(control_, suppressCharacter_, message, wParam, lParam, result)) return result;
        return Default(message, wParam, lParam);
    }
    // The window wants every key, so that an IsDialogMessage loop (the
    // editor's) hands keys to the toolkit instead of navigating itself.
    LRESULT CommonDialogCode(WPARAM wParam, LPARAM lParam) {
        return Default(WM_GETDLGCODE, wParam, lParam) | DLGC_WANTALLKEYS;
    }

    toolkit::Control& control_;
    bool suppressCharacter_ = false;
};

}  // namespace win32
