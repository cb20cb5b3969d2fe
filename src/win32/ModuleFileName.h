// The file name of the library that holds this code, as the system loaded it.
#pragma once

#include <string>

namespace win32 {

// "Corvane.dll", or whatever the file is called: the last part of the loaded
// module's path, byte for byte. Empty if the system cannot tell.
std::u16string OwnModuleFileName() noexcept;

}  // namespace win32
