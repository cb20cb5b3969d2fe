// Buttons, text boxes, labels, link labels and the grid's header bar.
#include <windows.h>

#include <commctrl.h>

#include "win32/HwndPeers.h"
#include "win32/NativeWindow.h"
#include "win32/UiFont.h"

namespace win32 {
namespace {

DWORD ChildStyle(const toolkit::Control& control, DWORD style) {
    return WS_CHILD | style | (control.Visible() ? WS_VISIBLE : 0);
}

class ButtonWindow : public WindowPeer<toolkit::ControlPeer> {
public:
    ButtonWindow(toolkit::Control& control, HWND parent, const UiFont& font) : WindowPeer(control) {
        Create(control, L"BUTTON", ChildStyle(control, WS_TABSTOP | BS_PUSHBUTTON), 0, parent, font, false);
    }

protected:
    bool OnReflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
        result = 0;
        control_.OnNativeClick();
        return true;
    }
};

class TextBoxWindow : public WindowPeer<toolkit::ControlPeer> {
public:
    TextBoxWindow(toolkit::Control& control, HWND parent, const UiFont& font) : WindowPeer(control) {
        Create(control, L"EDIT", ChildStyle(control, WS_TABSTOP | ES_AUTOHSCROLL), WS_EX_CLIENTEDGE, parent, font,
               false);
    }

protected:
    bool OnReflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        if (message != WM_COMMAND || HIWORD(wParam) != EN_CHANGE) return false;
        result = 0;
        const int length = GetWindowTextLengthW(Hwnd());
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetWindowTextW(Hwnd(), text.data(), length + 1);
        control_.OnNativeTextChanged(FromWide(text.c_str()));
        return true;
    }
};

class LabelWindow : public WindowPeer<toolkit::ControlPeer> {
public:
    LabelWindow(toolkit::Control& control, HWND parent, const UiFont& font) : WindowPeer(control) {
        Create(control, L"STATIC", ChildStyle(control, SS_LEFT | SS_NOPREFIX), 0, parent, font, false);
    }
};

// The whole text is one link, always in the link colour: it never turns "visited".
class LinkWindow : public WindowPeer<toolkit::ControlPeer> {
public:
    LinkWindow(toolkit::Control& control, HWND parent, const UiFont& font) : WindowPeer(control), font_(font) {
        Create(control, kLinkClass, ChildStyle(control, WS_TABSTOP), 0, parent, font, true);
    }

    void SetText(const std::u16string& text) override {
        WindowPeer::SetText(text);
        InvalidateRect(Hwnd(), nullptr, TRUE);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_PAINT:
                Paint();
                return 0;
            case WM_LBUTTONDOWN:
                SetFocus(Hwnd());
                SetCapture(Hwnd());
                return 0;
            case WM_LBUTTONUP: {
                if (GetCapture() != Hwnd()) return 0;
                ReleaseCapture();
                RECT client{};
                GetClientRect(Hwnd(), &client);
                const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                if (PtInRect(&client, at)) control_.OnNativeClick();
                return 0;
            }
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                InvalidateRect(Hwnd(), nullptr, TRUE);
                break;
            default:
                break;
        }
        return WindowPeer::WindowProc(message, wParam, lParam);
    }

private:
    static constexpr COLORREF kLinkColour = RGB(0, 0, 255);

    void Paint() {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(Hwnd(), &paint);
        RECT client{};
        GetClientRect(Hwnd(), &client);
        const HGDIOBJ previous = SelectObject(dc, font_.Underlined());
        SetBkMode(dc, TRANSPARENT);
        // The toolkit's link colour, the same before and after a click (links never turn visited);
        // not the theme's hot-track colour, which some themes make nearly invisible.
        SetTextColor(dc, kLinkColour);
        const std::u16string& text = control_.Text();
        DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &client, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        if (GetFocus() == Hwnd()) DrawFocusRect(dc, &client);
        SelectObject(dc, previous);
        EndPaint(Hwnd(), &paint);
    }

    const UiFont& font_;
};

class HeaderWindow : public WindowPeer<toolkit::ControlPeer> {
public:
    HeaderWindow(toolkit::Control& control, HWND header) : WindowPeer(control) { Adopt(control, header); }
    // The list view places and shows its header itself.
    void SetBounds(const toolkit::Rect&) override {}
    void SetVisible(bool) override {}
};

}  // namespace

std::unique_ptr<toolkit::ControlPeer> CreateButtonWindow(toolkit::Control& control, HWND parent, const UiFont& font) {
    return std::make_unique<ButtonWindow>(control, parent, font);
}
std::unique_ptr<toolkit::ControlPeer> CreateTextBoxWindow(toolkit::Control& control, HWND parent, const UiFont& font) {
    return std::make_unique<TextBoxWindow>(control, parent, font);
}
std::unique_ptr<toolkit::ControlPeer> CreateLabelWindow(toolkit::Control& control, HWND parent, const UiFont& font) {
    return std::make_unique<LabelWindow>(control, parent, font);
}
std::unique_ptr<toolkit::ControlPeer> CreateLinkWindow(toolkit::Control& control, HWND parent, const UiFont& font) {
    return std::make_unique<LinkWindow>(control, parent, font);
}
std::unique_ptr<toolkit::ControlPeer> AdoptGridHeader(toolkit::Control& header, HWND grid) {
    return std::make_unique<HeaderWindow>(header, ListView_GetHeader(grid));
}

}  // namespace win32
