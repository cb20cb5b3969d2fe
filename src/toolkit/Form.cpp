#include "toolkit/Form.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

void CollectTabOrder(Control& parent, std::vector<Control*>& order) {
    std::vector<Control*> children = parent.Controls();
    std::stable_sort(children.begin(), children.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (Control* child : children) {
        if (child->CanSelect()) order.push_back(child);
        CollectTabOrder(*child, order);
    }
}

}  // namespace

Form::Form() : Control(ControlKind::Form) {
    SetVisible(false);
    SetBounds({0, 0, 300, 300});
}

void Form::SetAutoScaleDimensions(SizeF dimensions) {
    autoScaleDimensions_ = dimensions;
    autoScalePending_ = true;
    PerformLayout();
}

void Form::SetAutoScaleMode(toolkit::AutoScaleMode mode) {
    autoScaleMode_ = mode;
    autoScalePending_ = true;
    PerformLayout();
}

SizeF Form::AutoScaleFactor() const {
    if (autoScaleMode_ != AutoScaleMode::Font || autoScaleDimensions_.Width <= 0 || autoScaleDimensions_.Height <= 0) {
        return {1, 1};
    }
    const SizeF font = CurrentBackend().FontAverageCharSize();
    return {font.Width / autoScaleDimensions_.Width, font.Height / autoScaleDimensions_.Height};
}

void Form::OnLayout() {
    if (autoScalePending_) {
        autoScalePending_ = false;
        const SizeF factor = AutoScaleFactor();
        if (factor != SizeF{1, 1}) Scale(factor);
    }
    Control::OnLayout();
}

void Form::Scale(SizeF factor) {
    // The form keeps its place on the screen; its client area and contents grow or shrink.
    const Rect before = Bounds();
    SuspendLayout();
    Control::Scale(factor);
    SetBounds({before.X, before.Y, Bounds().Width, Bounds().Height});
    ResumeLayout(false);
}

void Form::Show() {
    CreateControl();
    SetVisible(true);
}

void Form::ShowDialog() {
    CreateControl();
    TopLevelPeer()->ShowModal();
    DestroyHandle();
}

void Form::Close() {
    if (TopLevelPeer() != nullptr) TopLevelPeer()->Close();
}

std::vector<Control*> Form::TabOrder() {
    std::vector<Control*> order;
    CollectTabOrder(*this, order);
    return order;
}

bool Form::SelectNextControl(bool forward) {
    const std::vector<Control*> order = TabOrder();
    if (order.empty()) return false;
    const auto focused = std::find_if(order.begin(), order.end(), [](Control* c) { return c->Focused(); });
    std::size_t next = 0;
    if (focused == order.end()) {
        next = forward ? 0 : order.size() - 1;
    } else {
        const auto at = static_cast<std::size_t>(focused - order.begin());
        next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
    }
    order[next]->Focus();
    return true;
}

void Form::SelectFirstControl() {
    const std::vector<Control*> order = TabOrder();
    if (!order.empty()) order.front()->Focus();
}

void Form::WndProc(Message& message) {
    if (TopLevelPeer() != nullptr) TopLevelPeer()->DefaultWndProc(message);
}

bool Form::ProcessDialogKey(Keys keyData) {
    const bool plainOrShift = !HasAny(keyData, Keys::Control | Keys::Alt);
    if (KeyCodeOf(keyData) == Keys::Tab && plainOrShift) return SelectNextControl(!HasAny(keyData, Keys::Shift));
    return false;
}

std::unique_ptr<ControlPeer> Form::CreatePeer(Backend& backend, ControlPeer*) { return backend.CreateFormPeer(*this); }

}  // namespace toolkit
