#include "toolkit/LinkLabel.h"

namespace toolkit {

LinkLabel::LinkLabel() : Label(ControlKind::LinkLabel) { SetTabStop(true); }

void LinkLabel::OnNativeClick() {
    LinkClickedEventArgs args;
    LinkClicked.Raise(*this, args);
}

void LinkLabel::OnKeyDownDefault(KeyEventArgs& args) {
    if (args.KeyCode() != Keys::Enter) return;
    args.Handled = true;
    OnNativeClick();
}

}  // namespace toolkit
