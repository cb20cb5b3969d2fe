#include "toolkit/Control.h"

#include <algorithm>
#include <cmath>

#include "toolkit/Form.h"

namespace toolkit {
namespace {

int Scaled(int value, float factor) { return static_cast<int>(std::lround(value * factor)); }

}  // namespace

Control::Control(ControlKind kind) : kind_(kind) {}

Control::~Control() {
    if (parent_ != nullptr) parent_->RemoveChild(*this);
    for (Control* child : children_) child->parent_ = nullptr;
}

void Control::Add(Control& child) {
    if (child.parent_ != nullptr) {
        child.parent_->RemoveChild(child);
        child.DestroyHandle();
    }
    child.parent_ = this;
    children_.push_back(&child);
    child.UpdateAnchorDistances();
    if (peer_ != nullptr) child.CreateControl();
    PerformLayout();
}

void Control::RemoveChild(Control& child) {
    children_.erase(std::remove(children_.begin(), children_.end(), &child), children_.end());
    child.parent_ = nullptr;
}

Form* Control::FindForm() {
    for (Control* c = this; c != nullptr; c = c->parent_) {
        if (c->kind_ == ControlKind::Form) return static_cast<Form*>(c);
    }
    return nullptr;
}

void Control::SetBounds(const Rect& bounds) {
    const bool resized = bounds.Size() != bounds_.Size();
    ApplyBounds(bounds);
    UpdateAnchorDistances();
    if (resized && parent_ != nullptr) parent_->PerformLayout();
}
void Control::SetLocation(Point location) { SetBounds({location.X, location.Y, bounds_.Width, bounds_.Height}); }
void Control::SetSize(Size size) { SetBounds({bounds_.X, bounds_.Y, size.Width, size.Height}); }

void Control::ApplyBounds(const Rect& bounds) {
    if (bounds == bounds_) return;
    const bool resized = bounds.Size() != bounds_.Size();
    bounds_ = bounds;
    if (peer_ != nullptr) peer_->SetBounds(bounds_);
    if (resized) PerformLayout();
}

void Control::UpdateAnchorDistances() {
    if (parent_ == nullptr) return;
    const Size area = parent_->ClientSize();
    anchorRight_ = area.Width - bounds_.Right();
    anchorBottom_ = area.Height - bounds_.Bottom();
}

void Control::SetMargin(const Padding& margin) {
    margin_ = margin;
    if (parent_ != nullptr) parent_->PerformLayout();
}

void Control::SetDock(DockStyle dock) {
    dock_ = dock;
    if (parent_ != nullptr) parent_->PerformLayout();
}

void Control::SetAnchor(Anchors anchor) {
    anchor_ = anchor;
    UpdateAnchorDistances();
}

bool Control::CanSelect() const {
    if (!Selectable() || !tabStop_) return false;
    for (const Control* c = this; c != nullptr && c->kind_ != ControlKind::Form; c = c->parent_) {
        if (!c->visible_ || !c->enabled_) return false;
    }
    return true;
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (peer_ != nullptr) peer_->SetVisible(visible);
    if (parent_ != nullptr) parent_->PerformLayout();
}

void Control::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (peer_ != nullptr) peer_->SetEnabled(enabled);
    EventArgs args;
    EnabledChanged.Raise(*this, args);
}

bool Control::EnabledWithAncestors() const {
    for (const Control* c = this; c != nullptr; c = c->parent_) {
        if (!c->enabled_) return false;
    }
    return true;
}

void Control::SetText(std::u16string text) {
    if (text == text_) return;
    text_ = std::move(text);
    if (peer_ != nullptr) peer_->SetText(text_);
    OnTextChanged();
}

void Control::Focus() {
    if (peer_ != nullptr) peer_->Focus();
}

bool Control::Focused() const { return peer_ != nullptr && peer_->HasFocus(); }

platform::Hwnd Control::Handle() const { return peer_ != nullptr ? peer_->Handle() : nullptr; }

void Control::CreateControl() {
    if (peer_ != nullptr || disposed_) return;
    ControlPeer* parentPeer = parent_ != nullptr ? parent_->peer_.get() : nullptr;
    if (parentPeer == nullptr && kind_ != ControlKind::Form) return;
    peer_ = CreatePeer(CurrentBackend(), parentPeer);
    for (Control* child : children_) child->CreateControl();
}

std::unique_ptr<ControlPeer> Control::CreatePeer(Backend& backend, ControlPeer* parent) {
    return backend.CreateControlPeer(*this, *parent);
}

void Control::DestroyHandle() {
    // Children first: a parent's window takes its children's with it.
    for (Control* child : children_) child->DestroyHandle();
    peer_.reset();
}

std::uint32_t Control::ExtendedStyle() const { return peer_ != nullptr ? peer_->ExtendedStyle() : 0; }

void Control::SetExtendedStyle(std::uint32_t style) {
    if (peer_ != nullptr) peer_->SetExtendedStyle(style);
}

void Control::ResumeLayout(bool performLayout) {
    if (layoutSuspended_ > 0) --layoutSuspended_;
    if (layoutSuspended_ == 0 && (performLayout || layoutPending_)) PerformLayout();
}

void Control::PerformLayout() {
    if (layoutSuspended_ > 0) {
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    OnLayout();
}

void Control::OnLayout() {
    const Size area = ClientSize();
    for (Control* child : children_) {
        if (child->dock_ == DockStyle::Fill) {
            child->ApplyBounds({0, 0, area.Width, area.Height});
            continue;
        }
        Rect bounds = child->bounds_;
        const Anchors anchor = child->anchor_;
        if (HasAnchor(anchor, Anchors::Right)) {
            const int right = area.Width - child->anchorRight_;
            if (HasAnchor(anchor, Anchors::Left)) {
                bounds.Width = std::max(0, right - bounds.X);
            } else {
                bounds.X = right - bounds.Width;
            }
        }
        if (HasAnchor(anchor, Anchors::Bottom)) {
            const int bottom = area.Height - child->anchorBottom_;
            if (HasAnchor(anchor, Anchors::Top)) {
                bounds.Height = std::max(0, bottom - bounds.Y);
            } else {
                bounds.Y = bottom - bounds.Height;
            }
        }
        child->ApplyBounds(bounds);
    }
}

void Control::Scale(SizeF factor) {
    Rect scaled{Scaled(bounds_.X, factor.Width), Scaled(bounds_.Y, factor.Height), Scaled(bounds_.Width, factor.Width),
                Scaled(bounds_.Height, factor.Height)};
    // A control that sizes itself keeps the size its font gives it.
    if (AutoSize()) {
        const Size preferred = PreferredSize();
        scaled.Width = preferred.Width;
        scaled.Height = preferred.Height;
    }
    margin_ = {Scaled(margin_.Left, factor.Width), Scaled(margin_.Top, factor.Height),
               Scaled(margin_.Right, factor.Width), Scaled(margin_.Bottom, factor.Height)};
    anchorRight_ = Scaled(anchorRight_, factor.Width);
    anchorBottom_ = Scaled(anchorBottom_, factor.Height);
    SuspendLayout();
    for (Control* child : children_) child->Scale(factor);
    ApplyBounds(scaled);
    ResumeLayout(false);
}

void Control::Dispose(bool) {
    for (Control* child : children_) child->Dispose();
    peer_.reset();
    disposed_ = true;
}

bool Control::ProcessKeyDown(Keys keyData, bool& suppressCharacter) {
    suppressCharacter = false;
    if (Form* form = FindForm(); form != nullptr && form->PreProcessDialogKey(keyData)) {
        suppressCharacter = true;
        return true;
    }
    KeyEventArgs args(keyData);
    KeyDown.Raise(*this, args);
    if (!args.Handled) OnKeyDownDefault(args);
    suppressCharacter = args.KeyPressSuppressed();
    return args.Handled;
}

bool Control::ProcessKeyUp(Keys keyData) {
    KeyEventArgs args(keyData);
    KeyUp.Raise(*this, args);
    return args.Handled;
}

bool Control::ProcessCharacter(char16_t character) {
    KeyPressEventArgs args(character);
    KeyPress.Raise(*this, args);
    return args.Handled;
}

void Control::OnNativeResized(Size clientSize) {
    if (clientSize == ClientSize()) return;
    bounds_.Width = clientSize.Width;
    bounds_.Height = clientSize.Height;
    PerformLayout();
}

}  // namespace toolkit
