// The dockable panel base: a toolkit form that adds itself to the editor's
// modeless dialogs, registers a docking record with the editor, shows and
// hides itself through the editor with the menu entry's check mark, answers
// the editor's docking notifications and keeps Tab, Enter and Escape from
// wandering into the editor's dialog navigation.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "host/NppMessages.h"
#include "host/NppRecords.h"
#include "toolkit/ComponentContainer.h"
#include "toolkit/Form.h"

namespace framework {

struct DockingOptions {
    // Shown on the docked panel; empty: the module name without ".dll".
    std::u16string Caption;
    std::optional<std::u16string> AdditionalInfo;
    std::uint32_t Mask = host::DWS_DF_CONT_RIGHT;
};

class DockingWindow : public toolkit::Form {
public:
    // Creates the window (shown, so that the editor docks it visible), adds
    // it to the editor's modeless dialogs, registers the docking record and
    // checks menu entry [dialogId]. A failure undoes what was done and is
    // passed on.
    DockingWindow(std::int32_t dialogId, const std::u16string& moduleName, host::Hicon icon,
                  const DockingOptions& options);
    ~DockingWindow() override;

    void ShowPanel();
    void HidePanel();

    using Form::Dispose;
    // Releases the docking record once, leaves the editor's modeless
    // dialogs once, disposes the components when disposing, then the form.
    void Dispose(bool disposing) override;

    // The native docking record's address; null once released.
    const host::TbData* NativeDockingRecord() const { return record_; }

protected:
    // Docking notifications from the editor's main window, then the form's own handling.
    void WndProc(toolkit::Message& message) override;
    // Tab, with any modifiers, is taken and does nothing.
    bool ProcessDialogKey(toolkit::Keys keyData) override;

    // Attaches the key handlers to this form and every control inside it
    // now; once.
    void AttachKeyHandlers();
    bool KeyHandlersAttached() const { return keyHandlersAttached_; }
    // Clears WS_EX_CONTROLPARENT on the panel and every control in it that has children.
    void ClearControlParent();
    toolkit::ComponentContainer& Components() { return components_; }

private:
    void RegisterDocking(std::int32_t dialogId, const std::u16string& moduleName, host::Hicon icon,
                         const DockingOptions& options);
    void AttachKeyHandlersTo(toolkit::Control& control);
    void PanelKeyUp(toolkit::Control& sender, toolkit::KeyEventArgs& e);
    void PanelKeyDown(toolkit::Control& sender, toolkit::KeyEventArgs& e);
    void TextBoxKeyPress(toolkit::Control& sender, toolkit::KeyPressEventArgs& e);

    std::int32_t dialogId_;
    toolkit::ComponentContainer components_;
    host::TbData* record_ = nullptr;
    std::atomic<std::int32_t> released_{0};
    bool keyHandlersAttached_ = false;
};

}  // namespace framework
