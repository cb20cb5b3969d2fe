// A static text; with auto-size on it takes the size of its text. Labels have
// no top and bottom margin.
#pragma once

#include "toolkit/Control.h"

namespace toolkit {

class Label : public Control {
public:
    Label() : Label(ControlKind::Label) {}

    bool AutoSize() const override { return autoSize_; }
    void SetAutoSize(bool on);
    Size PreferredSize() const override;

protected:
    explicit Label(ControlKind kind);
    void OnTextChanged() override;

private:
    bool autoSize_ = false;
};

}  // namespace toolkit
