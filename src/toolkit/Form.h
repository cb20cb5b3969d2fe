// A top-level window: client size, scaling by font against its design
// dimensions, a window procedure and dialog-key processing that subclasses
// extend, tab order, modeless and modal showing.
#pragma once

#include <vector>

#include "toolkit/Control.h"
#include "toolkit/Message.h"

namespace toolkit {

enum class AutoScaleMode { None, Font };

class Form : public Control {
public:
    Form();

    // A form's bounds are its location on the screen and its client size.
    void SetClientSize(Size size) { SetSize(size); }

    SizeF AutoScaleDimensions() const { return autoScaleDimensions_; }
    void SetAutoScaleDimensions(SizeF dimensions);
    toolkit::AutoScaleMode AutoScaleMode() const { return autoScaleMode_; }
    void SetAutoScaleMode(toolkit::AutoScaleMode mode);
    // The font's average character size over the design dimensions; 1 x 1
    // without scaling.
    SizeF AutoScaleFactor() const;

    // Creates the window and shows it; returns at once.
    void Show();
    // Shows the form owned by the active window, which is disabled until the
    // form closes; returns when the user has closed it. The form's windows
    // are destroyed then; the form may be shown again.
    void ShowDialog();
    void Close();

    // The selectable controls in tab order: depth first, siblings by tab index.
    std::vector<Control*> TabOrder();
    // Moves the focus to the next (previous) control that can take it,
    // wrapping around; false when there is none.
    bool SelectNextControl(bool forward);
    // Gives the focus to the first control in tab order (on activation).
    void SelectFirstControl();

    // Entry points for the back end.
    void DispatchWindowMessage(Message& message) { WndProc(message); }
    bool PreProcessDialogKey(Keys keyData) { return ProcessDialogKey(keyData); }

    void Scale(SizeF factor) override;

protected:
    // Every message to the form's window; the base passes it to the
    // toolkit's own handling.
    virtual void WndProc(Message& message);
    // Keys that navigate the form rather than reach a control; true when
    // processed. The base moves the focus on Tab and Shift+Tab.
    virtual bool ProcessDialogKey(Keys keyData);

    void OnLayout() override;
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;

private:
    FormPeer* TopLevelPeer() const { return static_cast<FormPeer*>(Peer()); }

    SizeF autoScaleDimensions_;
    toolkit::AutoScaleMode autoScaleMode_ = toolkit::AutoScaleMode::None;
    bool autoScalePending_ = false;
};

}  // namespace toolkit
