// Message boxes through MessageBoxW.
#pragma once

#include "platform/Dialogs.h"

namespace win32 {

class MessageBoxDialogs : public platform::Dialogs {
public:
    void ShowMessage(const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon,
                     platform::MessageOwner owner) override;
};

}  // namespace win32
