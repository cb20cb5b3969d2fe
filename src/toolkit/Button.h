// A push button.
#pragma once

#include "toolkit/Control.h"

namespace toolkit {

class Button : public Control {
public:
    Button() : Control(ControlKind::Button) {}

    bool Selectable() const override { return true; }
    // Clicks the button as the user would: only when it is shown and enabled.
    void PerformClick();
    void OnNativeClick() override;
};

}  // namespace toolkit
