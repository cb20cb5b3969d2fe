// The toolkit without a screen: peers that record what the models tell their
// windows, and a user that a test plays (clicks, keys, typing, header clicks,
// cell selection), reaching the models the way a native back end does.
// Windows are shown by the rules of the real one: the active window owns a
// modal form and is disabled while it is open.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Service.h"
#include "toolkit/Backend.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Form.h"
#include "toolkit/Message.h"
#include "toolkit/headless/HeadlessDispatcher.h"

namespace toolkit::headless {

// What a control's window is like, as the test may read and change it.
struct WindowState {
    Control* control = nullptr;
    platform::Hwnd handle = nullptr;
    Rect bounds;
    std::u16string text;
    bool visible = false;
    bool enabled = true;
    std::uint32_t extendedStyle = 0;
    std::vector<std::uint32_t> extendedStyleWrites;
    // Messages a form's WndProc passed on to the toolkit's own handling.
    std::vector<Message> defaultProcessed;
    std::vector<GridChange> gridChanges;
    bool buttonPressed = false;
    bool closed = false;
};

class HeadlessBackend : public Backend {
public:
    // Installs itself and its dispatcher as the toolkit's for its lifetime.
    HeadlessBackend();
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    HeadlessDispatcher& Queue() { return dispatcher_; }

    // The font: its average character size (the design font's 8 x 20 unless
    // told otherwise); a text measures that width per character and that
    // height unless a size is given for it; a text box is 7 pixels taller.
    void SetFontAverageCharSize(SizeF size) { fontSize_ = size; }
    void SetTextSize(const std::u16string& text, Size size) { textSizes_[text] = size; }

    bool HasWindow(const Control& control) const;
    WindowState& Window(const Control& control);
    // The window with that handle, or null.
    WindowState* FindWindow(platform::Hwnd handle);
    Control* FocusedControl() const { return focused_; }
    platform::Hwnd ActiveWindow() const { return active_; }
    void SetActiveWindow(platform::Hwnd window) { active_ = window; }
    bool IsWindowDisabled(platform::Hwnd window) const { return disabled_.contains(window); }

    // The user.
    void Click(Control& control);
    // Key down, the character it types (unless suppressed), key up, sent to
    // the control with the focus as a native window sends them.
    void PressKey(Keys keyData);
    // Characters only, as an input method delivers them.
    void Type(std::u16string_view text);
    void ClickHeader(DataGrid& grid, std::size_t column);
    void ClickCell(DataGrid& grid, CellRef cell, Keys modifiers = Keys::None);
    void CloseByUser(Form& form);

    // Other windows: shown or hidden, resized, or sent a message.
    void SetWindowVisible(Control& control, bool visible);
    void Resize(Control& control, Size clientSize);
    platform::LResult SendMessage(Form& form, std::uint32_t message, platform::WParam wParam, platform::LParam lParam);

    // Backend.
    std::unique_ptr<FormPeer> CreateFormPeer(Form& form) override;
    std::unique_ptr<GridPeer> CreateGridPeer(DataGrid& grid, ControlPeer& parent) override;
    std::unique_ptr<ControlPeer> CreateControlPeer(Control& control, ControlPeer& parent) override;
    SizeF FontAverageCharSize() override { return fontSize_; }
    Size MeasureText(std::u16string_view text) override;
    int TextBoxHeight() override { return static_cast<int>(fontSize_.Height) + 7; }

    // For the peers.
    WindowState& Open(Control& control);
    void Close(WindowState& window);
    void SetFocus(Control* control) { focused_ = control; }
    void RunModal(Form& form, WindowState& window);

private:
    void NativeKeyDown(Control& control, Keys keyData);
    void NativeKeyUp(Control& control, Keys keyData);
    void NativeCharacter(Control& control, char16_t character);

    HeadlessDispatcher dispatcher_;
    Backend* previousBackend_;
    Dispatcher* previousDispatcher_;
    SizeF fontSize_{8, 20};
    std::map<std::u16string, Size> textSizes_;
    std::map<const Control*, std::unique_ptr<WindowState>> windows_;
    std::uintptr_t nextHandle_ = 0x710000;
    Control* focused_ = nullptr;
    platform::Hwnd active_ = nullptr;
    std::set<platform::Hwnd> disabled_;
};

}  // namespace toolkit::headless
