// The system shell's default action (ShellExecute).
#pragma once

#include "platform/Shell.h"

namespace win32 {

class WindowsShell : public platform::Shell {
public:
    void Open(const std::u16string& target) override;
};

}  // namespace win32
