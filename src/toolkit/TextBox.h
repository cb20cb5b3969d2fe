// A single-line text box; the user's typing updates Text.
#pragma once

#include "toolkit/Control.h"

namespace toolkit {

class TextBox : public Control {
public:
    TextBox() : Control(ControlKind::TextBox) {}

    bool Selectable() const override { return true; }
    // The font decides the height of a single line.
    std::optional<int> FixedHeight() const override { return CurrentBackend().TextBoxHeight(); }
};

}  // namespace toolkit
