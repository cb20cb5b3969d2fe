// A captioned frame around other controls.
#pragma once

#include "toolkit/Control.h"

namespace toolkit {

class GroupBox : public Control {
public:
    GroupBox() : Control(ControlKind::GroupBox) {}
};

}  // namespace toolkit
