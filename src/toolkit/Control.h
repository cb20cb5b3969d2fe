// The model of one control: its place in the tree, bounds and layout
// settings, state and events. The model is the truth; a back-end peer, once
// created, mirrors it into a native window and reports the user's actions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NativeHandles.h"
#include "toolkit/Backend.h"
#include "toolkit/Event.h"
#include "toolkit/Geometry.h"
#include "toolkit/Keys.h"
#include "toolkit/TableLayout.h"

namespace toolkit {

class Form;

enum class ControlKind { Form, TableLayoutPanel, GroupBox, Button, TextBox, Label, LinkLabel, DataGrid, GridHeader };

class Control {
public:
    explicit Control(ControlKind kind);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::u16string& Name() const { return name_; }
    void SetName(std::u16string name) { name_ = std::move(name); }

    // The tree. Children are not owned: whoever created a control keeps it.
    Control* Parent() const { return parent_; }
    const std::vector<Control*>& Controls() const { return children_; }
    bool HasChildren() const { return !children_.empty(); }
    // Appends a child (taking it from its old parent, windows and all); its
    // window is created at once when this control has one.
    void Add(Control& child);
    Form* FindForm();

    // Bounds relative to the parent's client area.
    const Rect& Bounds() const { return bounds_; }
    void SetBounds(const Rect& bounds);
    void SetLocation(Point location);
    void SetSize(Size size);
    // Bounds set by the parent's layout: no new anchor distances, and no new
    // layout of the parent.
    void ApplyBounds(const Rect& bounds);
    // The area children are laid out in.
    virtual Size ClientSize() const { return bounds_.Size(); }

    const Padding& Margin() const { return margin_; }
    void SetMargin(const Padding& margin);
    DockStyle Dock() const { return dock_; }
    void SetDock(DockStyle dock);
    Anchors Anchor() const { return anchor_; }
    void SetAnchor(Anchors anchor);

    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index) { tabIndex_ = index; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; }
    // Whether the control can hold the keyboard focus at all.
    virtual bool Selectable() const { return false; }
    // Selectable, a tab stop, and visible and enabled with its ancestors
    // inside its form: a place in the form's tab order.
    bool CanSelect() const;

    // The control's own shown state, whoever changed it; not its ancestors'.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    // Raises EnabledChanged only on a change.
    void SetEnabled(bool enabled);
    bool EnabledWithAncestors() const;

    const std::u16string& Text() const { return text_; }
    void SetText(std::u16string text);

    Event<EventArgs> EnabledChanged;
    Event<KeyEventArgs> KeyDown;
    Event<KeyEventArgs> KeyUp;
    Event<KeyPressEventArgs> KeyPress;
    Event<EventArgs> Click;

    void Focus();
    bool Focused() const;

    // The native window, or null while there is none.
    platform::Hwnd Handle() const;
    bool IsHandleCreated() const { return peer_ != nullptr; }
    // Creates the windows of this control and of its children, when its parent has one.
    void CreateControl();
    // Destroys the windows of the children, then this control's; the control
    // stays usable and gets new windows from the next CreateControl.
    void DestroyHandle();
    std::uint32_t ExtendedStyle() const;
    void SetExtendedStyle(std::uint32_t style);

    void SuspendLayout() { ++layoutSuspended_; }
    // With performLayout false a pending layout still waits for the next one.
    void ResumeLayout(bool performLayout = true);
    void PerformLayout();
    // A control that sizes itself to its content (labels) keeps its
    // preferred size through layout and scaling.
    virtual bool AutoSize() const { return false; }
    // The size the control takes when nothing stretches it.
    virtual Size PreferredSize() const { return bounds_.Size(); }
    // A height that layout never changes (single-line text boxes).
    virtual std::optional<int> FixedHeight() const { return std::nullopt; }
    // Multiplies location, size and margin, and those of the children.
    virtual void Scale(SizeF factor);

    // Runs Dispose(true).
    void Dispose() { Dispose(true); }
    // Destroys the children's windows, then this control's. disposing is
    // true when owned objects are to be released too.
    virtual void Dispose(bool disposing);
    bool IsDisposed() const { return disposed_; }

    // Entry points for back ends: what happened to the native window.
    // Each key entry returns true when the key was consumed, so that the
    // native control must not act on it.
    bool ProcessKeyDown(Keys keyData, bool& suppressCharacter);
    bool ProcessKeyUp(Keys keyData);
    bool ProcessCharacter(char16_t character);
    // A click of the native control (mouse, or the control's own keys).
    virtual void OnNativeClick() {}
    void OnNativeTextChanged(std::u16string text) { text_ = std::move(text); }
    void OnNativeVisibleChanged(bool visible) { visible_ = visible; }
    void OnNativeResized(Size clientSize);

    ControlPeer* Peer() const { return peer_.get(); }

protected:
    // Arranges the children; the default docks and anchors them.
    virtual void OnLayout();
    // The control's own reaction to a key its handlers left alone.
    virtual void OnKeyDownDefault(KeyEventArgs&) {}
    // parent is null for a top-level window.
    virtual std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent);
    virtual void OnTextChanged() {}

private:
    void UpdateAnchorDistances();
    void RemoveChild(Control& child);

    ControlKind kind_;
    std::u16string name_;
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    Rect bounds_;
    Padding margin_ = Padding::All(3);
    DockStyle dock_ = DockStyle::None;
    Anchors anchor_ = Anchors::TopLeft;
    // Distance of the right and bottom edges from the parent's, kept for anchoring.
    int anchorRight_ = 0;
    int anchorBottom_ = 0;
    int tabIndex_ = 0;
    bool tabStop_ = true;
    bool visible_ = true;
    bool enabled_ = true;
    std::u16string text_;
    int layoutSuspended_ = 0;
    bool layoutPending_ = false;
    bool disposed_ = false;
    std::unique_ptr<ControlPeer> peer_;
};

}  // namespace toolkit
