// Modal message boxes with an OK button.
#pragma once

#include <string>

#include "platform/Service.h"

namespace platform {

enum class MessageIcon { None, Error };

// None: the box has no owner window. ActiveWindow: the window that is active
// when the box opens owns it (and is disabled while it is open).
enum class MessageOwner { None, ActiveWindow };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns when the user has dismissed the box.
    virtual void ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon,
                             MessageOwner owner) = 0;
};

inline Dialogs& MessageBoxes() { return Service<Dialogs>::Get(); }

}  // namespace platform
