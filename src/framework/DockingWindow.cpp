#include "framework/DockingWindow.h"

#include <cstring>
#include <exception>
#include <vector>

#include "framework/Editor.h"
#include "framework/MenuTable.h"
#include "framework/PluginState.h"
#include "platform/NativeHeap.h"
#include "toolkit/Button.h"

namespace framework {
namespace {

std::u16string WithoutDll(std::u16string name) {
    static constexpr std::u16string_view kDll = u".dll";
    for (std::size_t at = name.find(kDll); at != std::u16string::npos; at = name.find(kDll, at)) {
        name.erase(at, kDll.size());
    }
    return name;
}

// Blocks allocated while a record is built; freed again unless kept.
class PendingBlocks {
public:
    ~PendingBlocks() {
        for (void* block : blocks_) platform::Heap().Free(block);
    }
    char16_t* String(const std::u16string& text) { return Keep(NewNativeString(text)); }
    template <class T>
    T* Block() {
        return Keep(static_cast<T*>(platform::Heap().Allocate(sizeof(T))));
    }
    void Release() { blocks_.clear(); }

private:
    template <class T>
    T* Keep(T* block) {
        blocks_.push_back(block);
        return block;
    }
    std::vector<void*> blocks_;
};

void ClearControlParentOf(toolkit::Control& control, std::uint32_t style) {
    control.SetExtendedStyle(style);
    for (toolkit::Control* child : control.Controls()) {
        if (child->HasChildren()) ClearControlParentOf(*child, style);
    }
}

}  // namespace

DockingWindow::DockingWindow(std::int32_t dialogId, const std::u16string& moduleName, host::Hicon icon,
                             const DockingOptions& options)
    : dialogId_(dialogId) {
    SetAutoScaleMode(toolkit::AutoScaleMode::Font);
    SetClientSize({300, 300});
    CreateControl();
    // The editor docks a newly registered dialog visible only when its window is.
    SetVisible(true);
    editor::AddModelessDialog(Handle());
    try {
        RegisterDocking(dialogId, moduleName, icon, options);
    } catch (...) {
        editor::RemoveModelessDialog(Handle());
        DestroyHandle();
        throw;
    }
}

DockingWindow::~DockingWindow() {
    if (!IsDisposed()) Dispose(true);
}

void DockingWindow::RegisterDocking(std::int32_t dialogId, const std::u16string& moduleName, host::Hicon icon,
                                    const DockingOptions& options) {
    std::uint32_t mask = options.Mask;
    if (icon != nullptr) mask |= host::DWS_ICONTAB | host::DWS_ICONBAR;
    if (options.AdditionalInfo && !options.AdditionalInfo->empty()) mask |= host::DWS_ADDINFO;

    PendingBlocks blocks;
    const std::u16string caption = options.Caption.empty() ? WithoutDll(moduleName) : options.Caption;
    host::TbData values{};
    values.hClient = Handle();
    values.pszName = blocks.String(caption);
    values.dlgID = dialogId;
    values.uMask = mask;
    values.hIconTab = icon;
    values.pszAddInfo = options.AdditionalInfo ? blocks.String(*options.AdditionalInfo) : nullptr;
    values.pszModuleName = blocks.String(moduleName);
    host::TbData* record = blocks.Block<host::TbData>();
    std::memcpy(record, &values, sizeof values);

    editor::RegisterDockingDialog(record);
    // The editor keeps pointing at the strings for as long as the panel is
    // registered, which is until it exits: they are never freed.
    blocks.Release();
    record_ = record;
    MenuTable::Instance().SetEntryCheck(dialogId, true);
}

void DockingWindow::ShowPanel() {
    editor::ShowDockingDialog(Handle());
    MenuTable::Instance().SetEntryCheck(dialogId_, true);
}

void DockingWindow::HidePanel() {
    editor::HideDockingDialog(Handle());
    MenuTable::Instance().SetEntryCheck(dialogId_, false);
}

void DockingWindow::Dispose(bool disposing) {
    std::int32_t unreleased = 0;
    if (released_.compare_exchange_strong(unreleased, 1)) {
        // Only a real address goes back to the heap, never a small integer.
        if (reinterpret_cast<std::uintptr_t>(record_) > 0xFFFF) platform::Heap().Free(record_);
        record_ = nullptr;
    }
    if (!IsDisposed()) editor::RemoveModelessDialog(Handle());
    if (disposing) components_.Dispose();
    Form::Dispose(disposing);
}

void DockingWindow::WndProc(toolkit::Message& message) {
    if (message.Msg == host::kWmNotify && message.LParam != 0) {
        const auto& header = *reinterpret_cast<const host::NotifyHeader*>(message.LParam);
        if (header.hwndFrom == StoredNppData().NppHandle) {
            // The high 16 bits carry the editor's container number.
            switch (header.code & 0xFFFF) {
                case host::DMN_CLOSE:
                    HidePanel();
                    break;
                case host::DMN_FLOAT:
                    ClearControlParent();
                    break;
                default:
                    break;
            }
        }
    }
    Form::WndProc(message);
}

void DockingWindow::ClearControlParent() {
    if (!HasChildren()) return;
    const std::uint32_t style = ExtendedStyle();
    if ((style & host::kWsExControlParent) == 0) return;
    ClearControlParentOf(*this, style & ~host::kWsExControlParent);
}

bool DockingWindow::ProcessDialogKey(toolkit::Keys keyData) {
    if (toolkit::KeyCodeOf(keyData) == toolkit::Keys::Tab) return true;
    return Form::ProcessDialogKey(keyData);
}

void DockingWindow::AttachKeyHandlers() {
    if (keyHandlersAttached_) return;
    keyHandlersAttached_ = true;
    AttachKeyHandlersTo(*this);
}

void DockingWindow::AttachKeyHandlersTo(toolkit::Control& control) {
    control.KeyUp.Add([this](toolkit::Control& sender, toolkit::KeyEventArgs& e) { PanelKeyUp(sender, e); });
    if (control.Kind() == toolkit::ControlKind::TextBox) {
        control.KeyPress.Add(
            [this](toolkit::Control& sender, toolkit::KeyPressEventArgs& e) { TextBoxKeyPress(sender, e); });
    } else {
        control.KeyDown.Add([this](toolkit::Control& sender, toolkit::KeyEventArgs& e) { PanelKeyDown(sender, e); });
    }
    for (toolkit::Control* child : control.Controls()) AttachKeyHandlersTo(*child);
}

void DockingWindow::PanelKeyUp(toolkit::Control& sender, toolkit::KeyEventArgs& e) {
    if (e.KeyCode() == toolkit::Keys::Enter) {
        e.Handled = true;
        // Enter on anything but a button would break a line only in a
        // multi-line text box, and the toolkit has none.
        if (sender.Kind() == toolkit::ControlKind::Button) static_cast<toolkit::Button&>(sender).PerformClick();
    } else if (e.KeyData == toolkit::Keys::Escape) {
        editor::GrabFocus(editor::CurrentScintilla());
    }
}

void DockingWindow::PanelKeyDown(toolkit::Control&, toolkit::KeyEventArgs& e) {
    switch (e.KeyCode()) {
        case toolkit::Keys::Enter:
        case toolkit::Keys::Escape:
        case toolkit::Keys::Tab:
        case toolkit::Keys::Space:
            e.SuppressKeyPress();
            break;
        default:
            break;
    }
}

void DockingWindow::TextBoxKeyPress(toolkit::Control&, toolkit::KeyPressEventArgs& e) {
    if (e.KeyChar == u'\t') e.Handled = true;
}

}  // namespace framework
