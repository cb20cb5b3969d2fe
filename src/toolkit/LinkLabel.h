// A label whose whole text is one link. A click or Enter raises LinkClicked;
// the link never turns "visited", so its colour stays.
#pragma once

#include "toolkit/Label.h"

namespace toolkit {

struct LinkClickedEventArgs {};

class LinkLabel : public Label {
public:
    LinkLabel();

    Event<LinkClickedEventArgs> LinkClicked;

    bool Selectable() const override { return true; }
    void OnNativeClick() override;

protected:
    void OnKeyDownDefault(KeyEventArgs& args) override;
};

}  // namespace toolkit
