#include "toolkit/Button.h"

namespace toolkit {

void Button::PerformClick() {
    if (Visible() && EnabledWithAncestors()) OnNativeClick();
}

void Button::OnNativeClick() {
    EventArgs args;
    Click.Raise(*this, args);
}

}  // namespace toolkit
