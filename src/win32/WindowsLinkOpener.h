// Opens a link with the system shell's default action (ShellExecute).
#pragma once

#include "platform/LinkOpener.h"

namespace win32 {

class WindowsLinkOpener : public platform::LinkOpener {
public:
    void Open(const std::u16string& target) override;
};

}  // namespace win32
