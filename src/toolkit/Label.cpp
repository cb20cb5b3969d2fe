#include "toolkit/Label.h"

namespace toolkit {

Label::Label(ControlKind kind) : Control(kind) {
    SetMargin({3, 0, 3, 0});
    SetTabStop(false);
}

void Label::SetAutoSize(bool on) {
    autoSize_ = on;
    if (on) SetSize(PreferredSize());
}

Size Label::PreferredSize() const { return autoSize_ ? CurrentBackend().MeasureText(Text()) : Bounds().Size(); }

void Label::OnTextChanged() {
    if (autoSize_) SetSize(PreferredSize());
}

}  // namespace toolkit
