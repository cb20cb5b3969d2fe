#include "win32/NativeWindow.h"

#include <commctrl.h>

#include "framework/FailureReport.h"
#include "win32/UiFont.h"
#include "win32/VisualStyles.h"

namespace win32 {
namespace {

constexpr wchar_t kWindowObject[] = L"CorvaneToolkitWindow";
constexpr UINT_PTR kSubclassId = 0xC0A7;

ATOM Register(const wchar_t* name, UINT style, HBRUSH background, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = ThisModule();
    wc.hCursor = LoadCursorW(nullptr, name == kLinkClass ? IDC_HAND : IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    // Room for a dialog's message result, which the editor reads after a close notification.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    ATOM atom = RegisterClassExW(&wc);
    if (atom == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Left by an earlier load of this module, with its window procedure gone.
        UnregisterClassW(name, wc.hInstance);
        atom = RegisterClassExW(&wc);
    }
    return atom;
}

constexpr const wchar_t* kOwnClasses[] = {kFormClass, kContainerClass, kLinkClass};

}  // namespace

void NativeWindow::UnregisterClasses() noexcept {
    for (const wchar_t* name : kOwnClasses) UnregisterClassW(name, ThisModule());
}

void NativeWindow::RegisterClasses() {
    static const bool registered = [] {
        const VisualStylesScope styles;
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        const auto face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Register(kFormClass, CS_DBLCLKS, face, &NativeWindow::OwnClassProc);
        // Containers draw frames along their edges (a group box): a new size repaints them whole.
        Register(kContainerClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, face, &NativeWindow::OwnClassProc);
        Register(kLinkClass, CS_DBLCLKS, face, &NativeWindow::OwnClassProc);
        return true;
    }();
    (void)registered;
}

NativeWindow::~NativeWindow() {
    dispatching_ = false;
    if (hwnd_ == nullptr) return;
    const HWND window = hwnd_;
    if (adopted_) {
        RemovePropW(window, kWindowObject);
        hwnd_ = nullptr;
        return;
    }
    DestroyWindow(window);  // WM_NCDESTROY lets go of the window
}

void NativeWindow::Create(toolkit::Control& control, const wchar_t* className, DWORD style, DWORD exStyle, HWND parent,
                          const UiFont& font, bool ownClass, int width, int height) {
    RegisterClasses();
    const VisualStylesScope styles;
    ownClass_ = ownClass;
    const toolkit::Rect& b = control.Bounds();
    const bool child = (style & WS_CHILD) != 0;
    HWND window = CreateWindowExW(exStyle, className, Wide(control.Text()), style, child ? b.X : CW_USEDEFAULT,
                                  child ? b.Y : CW_USEDEFAULT, child ? b.Width : width, child ? b.Height : height,
                                  parent, nullptr, ThisModule(), nullptr);
    if (window == nullptr) throw std::runtime_error("a toolkit window could not be created");
    hwnd_ = window;
    // Until now its messages went to the class's or control's own procedure.
    SetPropW(window, kWindowObject, this);
    if (!ownClass) SetWindowSubclass(window, &SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), FALSE);
    if (!control.Enabled()) EnableWindow(window, FALSE);
    dispatching_ = true;
}

void NativeWindow::Adopt(toolkit::Control&, HWND window) {
    hwnd_ = window;
    adopted_ = true;
    SetPropW(window, kWindowObject, this);
}

LRESULT NativeWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return ownClass_ ? DefWindowProcW(hwnd_, message, wParam, lParam) : DefSubclassProc(hwnd_, message, wParam, lParam);
}

LRESULT NativeWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = hwnd_;
    // Every message of every toolkit window (a child's notifications and the
    // timers included) comes through here: a failure of its handling is
    // reported and the message gets the default handling instead.
    const LRESULT result = framework::Guarded(
        &framework::ReportFailureOnce,
        [&] { return dispatching_ ? WindowProc(message, wParam, lParam) : Default(message, wParam, lParam); },
        [&] { return Default(message, wParam, lParam); });
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kWindowObject);
        if (!ownClass_) RemoveWindowSubclass(window, &SubclassProc, kSubclassId);
        hwnd_ = nullptr;
        dispatching_ = false;
    }
    return result;
}

LRESULT CALLBACK NativeWindow::OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<NativeWindow*>(GetPropW(window, kWindowObject));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->Dispatch(message, wParam, lParam);
}

LRESULT CALLBACK NativeWindow::SubclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
    return reinterpret_cast<NativeWindow*>(self)->Dispatch(message, wParam, lParam);
}

bool NativeWindow::Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND child = nullptr;
    if (message == WM_COMMAND) child = reinterpret_cast<HWND>(lParam);
    if (message == WM_NOTIFY) child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    if (child == nullptr) return false;
    auto* target = static_cast<NativeWindow*>(GetPropW(child, kWindowObject));
    return target != nullptr && target->dispatching_ && target->OnReflected(message, wParam, lParam, result);
}

toolkit::Keys KeyDataOf(WPARAM virtualKey) {
    auto keys = static_cast<toolkit::Keys>(virtualKey & 0xFFFF);
    if (GetKeyState(VK_SHIFT) < 0) keys = keys | toolkit::Keys::Shift;
    if (GetKeyState(VK_CONTROL) < 0) keys = keys | toolkit::Keys::Control;
    if (GetKeyState(VK_MENU) < 0) keys = keys | toolkit::Keys::Alt;
    return keys;
}

bool HandleCommonMessage(toolkit::Control& control, bool& suppressCharacter, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            bool suppress = false;
            const bool consumed = control.ProcessKeyDown(KeyDataOf(wParam), suppress);
            suppressCharacter = suppress;
            return consumed;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return control.ProcessKeyUp(KeyDataOf(wParam));
        case WM_CHAR:
            if (suppressCharacter) {
                suppressCharacter = false;
                return true;
            }
            return control.ProcessCharacter(static_cast<char16_t>(wParam));
        case WM_SHOWWINDOW:
            // Shown or hidden itself; lParam tells of a parent's minimising, which is not its own state.
            if (lParam == 0) control.OnNativeVisibleChanged(wParam != 0);
            return false;
        case WM_WINDOWPOSCHANGED: {
            const auto& position = *reinterpret_cast<const WINDOWPOS*>(lParam);
            if (position.flags & SWP_SHOWWINDOW) control.OnNativeVisibleChanged(true);
            if (position.flags & SWP_HIDEWINDOW) control.OnNativeVisibleChanged(false);
            return false;
        }
        default:
            return false;
    }
}

}  // namespace win32
