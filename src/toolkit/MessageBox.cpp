#include "toolkit/MessageBox.h"

#include "platform/Dialogs.h"

namespace toolkit {

void ShowMessageBox(const std::u16string& text, const std::u16string& caption) {
    platform::MessageBoxes().ShowMessage(text, caption, platform::MessageIcon::None,
                                         platform::MessageOwner::ActiveWindow);
}

}  // namespace toolkit
