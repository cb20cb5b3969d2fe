// Message boxes that return at once and remember what they showed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace fakes {

struct ShownMessage {
    std::u16string text;
    std::u16string caption;
    platform::MessageIcon icon;
    platform::MessageOwner owner;
};

class RecordingDialogs : public platform::Dialogs {
public:
    void ShowMessage(const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon,
                     platform::MessageOwner owner) override {
        shown.push_back({text, caption, icon, owner});
        if (onShow) onShow(shown.back());
    }

    std::vector<ShownMessage> shown;
    // Runs while the box is "open" (tests that look at the world at that moment).
    std::function<void(const ShownMessage&)> onShow;
};

}  // namespace fakes
