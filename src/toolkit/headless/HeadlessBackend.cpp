#include "toolkit/headless/HeadlessBackend.h"

#include <stdexcept>

#include "platform/NativeHandles.h"

namespace toolkit::headless {
namespace {

template <class Interface>
class RecordingPeer : public Interface {
public:
    RecordingPeer(HeadlessBackend& backend, Control& control) : backend_(backend), window_(backend.Open(control)) {}
    ~RecordingPeer() override { backend_.Close(window_); }

    platform::Hwnd Handle() const override { return window_.handle; }
    void SetBounds(const Rect& bounds) override { window_.bounds = bounds; }
    void SetText(const std::u16string& text) override { window_.text = text; }
    void SetVisible(bool visible) override { window_.visible = visible; }
    void SetEnabled(bool enabled) override { window_.enabled = enabled; }
    void Focus() override { backend_.SetFocus(window_.control); }
    bool HasFocus() const override { return backend_.FocusedControl() == window_.control; }
    std::uint32_t ExtendedStyle() const override { return window_.extendedStyle; }
    void SetExtendedStyle(std::uint32_t style) override {
        window_.extendedStyle = style;
        window_.extendedStyleWrites.push_back(style);
    }

protected:
    HeadlessBackend& backend_;
    WindowState& window_;
};

class FormWindow : public RecordingPeer<FormPeer> {
public:
    FormWindow(HeadlessBackend& backend, Form& form) : RecordingPeer(backend, form), form_(form) {}

    void DefaultWndProc(Message& message) override { window_.defaultProcessed.push_back(message); }
    void ShowModal() override { backend_.RunModal(form_, window_); }
    void Close() override {
        window_.closed = true;
        window_.visible = false;
        form_.OnNativeVisibleChanged(false);
    }

private:
    Form& form_;
};

class GridWindow : public RecordingPeer<GridPeer> {
public:
    using RecordingPeer::RecordingPeer;
    void ModelChanged(GridChange change) override { window_.gridChanges.push_back(change); }
};

bool ShownWithAncestors(const Control& control) {
    for (const Control* c = &control; c != nullptr; c = c->Parent()) {
        if (!c->Visible()) return false;
    }
    return true;
}

// The character a key types, as the system's translation gives it; 0 for none.
char16_t CharacterOf(Keys keyData) {
    if (HasAny(keyData, Keys::Control | Keys::Alt)) return 0;
    const auto code = static_cast<std::uint32_t>(KeyCodeOf(keyData));
    switch (KeyCodeOf(keyData)) {
        case Keys::Enter:
            return u'\r';
        case Keys::Tab:
            return u'\t';
        case Keys::Escape:
            return u'\x1B';
        case Keys::Space:
            return u' ';
        case Keys::Back:
            return u'\b';
        default:
            break;
    }
    if (code >= static_cast<std::uint32_t>(Keys::A) && code <= static_cast<std::uint32_t>(Keys::Z)) {
        const auto letter = static_cast<char16_t>(code - static_cast<std::uint32_t>(Keys::A));
        return static_cast<char16_t>((HasAny(keyData, Keys::Shift) ? u'A' : u'a') + letter);
    }
    if (code >= static_cast<std::uint32_t>(Keys::D0) && code < static_cast<std::uint32_t>(Keys::D0) + 10) {
        return static_cast<char16_t>(u'0' + (code - static_cast<std::uint32_t>(Keys::D0)));
    }
    return 0;
}

}  // namespace

HeadlessBackend::HeadlessBackend()
    : previousBackend_(platform::Service<Backend>::Install(this)),
      previousDispatcher_(platform::Service<Dispatcher>::Install(&dispatcher_)) {}

HeadlessBackend::~HeadlessBackend() {
    platform::Service<Backend>::Install(previousBackend_);
    platform::Service<Dispatcher>::Install(previousDispatcher_);
}

bool HeadlessBackend::HasWindow(const Control& control) const { return windows_.contains(&control); }

WindowState& HeadlessBackend::Window(const Control& control) {
    const auto found = windows_.find(&control);
    if (found == windows_.end()) throw std::logic_error("the control has no window");
    return *found->second;
}

WindowState* HeadlessBackend::FindWindow(platform::Hwnd handle) {
    for (auto& [control, window] : windows_) {
        if (window->handle == handle) return window.get();
    }
    return nullptr;
}

WindowState& HeadlessBackend::Open(Control& control) {
    auto window = std::make_unique<WindowState>();
    window->control = &control;
    window->handle = reinterpret_cast<platform::Hwnd>(nextHandle_);
    nextHandle_ += 0x10;
    window->bounds = control.Bounds();
    window->text = control.Text();
    window->visible = control.Visible();
    window->enabled = control.Enabled();
    const ControlKind kind = control.Kind();
    // As the native back end marks the windows that hold child controls.
    if (kind == ControlKind::Form || kind == ControlKind::TableLayoutPanel || kind == ControlKind::GroupBox) {
        window->extendedStyle = platform::kWsExControlParent;
    }
    WindowState& opened = *window;
    windows_[&control] = std::move(window);
    return opened;
}

void HeadlessBackend::Close(WindowState& window) {
    if (focused_ == window.control) focused_ = nullptr;
    disabled_.erase(window.handle);
    if (active_ == window.handle) active_ = nullptr;
    windows_.erase(window.control);
}

std::unique_ptr<FormPeer> HeadlessBackend::CreateFormPeer(Form& form) {
    return std::make_unique<FormWindow>(*this, form);
}

std::unique_ptr<GridPeer> HeadlessBackend::CreateGridPeer(DataGrid& grid, ControlPeer&) {
    return std::make_unique<GridWindow>(*this, grid);
}

std::unique_ptr<ControlPeer> HeadlessBackend::CreateControlPeer(Control& control, ControlPeer&) {
    return std::make_unique<RecordingPeer<ControlPeer>>(*this, control);
}

Size HeadlessBackend::MeasureText(std::u16string_view text) {
    const auto found = textSizes_.find(std::u16string(text));
    if (found != textSizes_.end()) return found->second;
    return {static_cast<int>(fontSize_.Width) * static_cast<int>(text.size()), static_cast<int>(fontSize_.Height)};
}

void HeadlessBackend::RunModal(Form& form, WindowState& window) {
    const platform::Hwnd owner = active_;
    if (owner != nullptr) disabled_.insert(owner);
    window.closed = false;
    window.visible = true;
    form.OnNativeVisibleChanged(true);
    active_ = window.handle;
    form.SelectFirstControl();
    while (!window.closed) {
        if (!dispatcher_.RunOne()) throw std::logic_error("a modal form is open and the user has nothing left to do");
    }
    if (owner != nullptr) disabled_.erase(owner);
    active_ = owner;
}

void HeadlessBackend::Click(Control& control) {
    Form* form = control.FindForm();
    const bool inputBlocked = form != nullptr && form->IsHandleCreated() && disabled_.contains(form->Handle());
    if (inputBlocked || !ShownWithAncestors(control) || !control.EnabledWithAncestors()) return;
    if (control.Selectable()) control.Focus();
    control.OnNativeClick();
}

void HeadlessBackend::PressKey(Keys keyData) {
    Control* target = focused_;
    if (target == nullptr) throw std::logic_error("no control has the focus");
    bool suppressCharacter = false;
    if (!target->ProcessKeyDown(keyData, suppressCharacter)) NativeKeyDown(*target, keyData);
    const char16_t character = CharacterOf(keyData);
    if (character != 0 && !suppressCharacter && focused_ != nullptr) {
        if (!focused_->ProcessCharacter(character)) NativeCharacter(*focused_, character);
    }
    // The key is released over whichever control has the focus by then.
    if (focused_ != nullptr && !focused_->ProcessKeyUp(keyData)) NativeKeyUp(*focused_, keyData);
}

void HeadlessBackend::Type(std::u16string_view text) {
    for (const char16_t character : text) {
        if (focused_ == nullptr) throw std::logic_error("no control has the focus");
        if (!focused_->ProcessCharacter(character)) NativeCharacter(*focused_, character);
    }
}

void HeadlessBackend::NativeKeyDown(Control& control, Keys keyData) {
    const Keys code = KeyCodeOf(keyData);
    if (control.Kind() == ControlKind::Button && code == Keys::Space) Window(control).buttonPressed = true;
    if (control.Kind() != ControlKind::DataGrid) return;
    GridModel& model = static_cast<DataGrid&>(control).Model();
    const bool extend = HasAny(keyData, Keys::Shift);
    constexpr int kPage = 10;
    constexpr int kFar = 1 << 30;
    switch (code) {
        case Keys::Up:
            return model.MoveCurrentCell(-1, 0, extend);
        case Keys::Down:
            return model.MoveCurrentCell(1, 0, extend);
        case Keys::Left:
            return model.MoveCurrentCell(0, -1, extend);
        case Keys::Right:
            return model.MoveCurrentCell(0, 1, extend);
        case Keys::PageUp:
            return model.MoveCurrentCell(-kPage, 0, extend);
        case Keys::PageDown:
            return model.MoveCurrentCell(kPage, 0, extend);
        case Keys::Home:
            return model.MoveCurrentCell(-kFar, 0, extend);
        case Keys::End:
            return model.MoveCurrentCell(kFar, 0, extend);
        default:
            return;
    }
}

void HeadlessBackend::NativeKeyUp(Control& control, Keys keyData) {
    if (control.Kind() != ControlKind::Button || KeyCodeOf(keyData) != Keys::Space) return;
    WindowState& window = Window(control);
    if (!window.buttonPressed) return;
    window.buttonPressed = false;
    control.OnNativeClick();
}

void HeadlessBackend::NativeCharacter(Control& control, char16_t character) {
    if (control.Kind() != ControlKind::TextBox) return;
    std::u16string text = control.Text();
    if (character == u'\b') {
        if (!text.empty()) text.pop_back();
    } else if (character == u'\t' || character >= u' ') {
        text.push_back(character);
    } else {
        return;
    }
    Window(control).text = text;
    control.OnNativeTextChanged(std::move(text));
}

void HeadlessBackend::ClickHeader(DataGrid& grid, std::size_t column) {
    if (!ShownWithAncestors(grid) || !grid.EnabledWithAncestors()) return;
    grid.Model().ClickHeader(column);
}

void HeadlessBackend::ClickCell(DataGrid& grid, CellRef cell, Keys modifiers) {
    if (!ShownWithAncestors(grid) || !grid.EnabledWithAncestors()) return;
    grid.Focus();
    grid.Model().ClickCell(cell, modifiers);
}

void HeadlessBackend::CloseByUser(Form& form) {
    // The close button does what the form's own Close does.
    form.Close();
}

void HeadlessBackend::SetWindowVisible(Control& control, bool visible) {
    Window(control).visible = visible;
    control.OnNativeVisibleChanged(visible);
}

void HeadlessBackend::Resize(Control& control, Size clientSize) {
    WindowState& window = Window(control);
    window.bounds.Width = clientSize.Width;
    window.bounds.Height = clientSize.Height;
    control.OnNativeResized(clientSize);
}

platform::LResult HeadlessBackend::SendMessage(Form& form, std::uint32_t message, platform::WParam wParam,
                                               platform::LParam lParam) {
    Message m{form.Handle(), message, wParam, lParam, 0};
    form.DispatchWindowMessage(m);
    return m.Result;
}

}  // namespace toolkit::headless
