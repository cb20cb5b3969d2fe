// The platform's real back ends for these tests: ICU and POSIX files natively,
// NLS and Win32 files under Wine.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Culture.h"
#include "platform/FileSystem.h"

namespace settings_test {

// The culture of a locale name. Natively any ICU locale; under Windows the
// user default locale, which must be that one (Wine takes it from LANG).
std::unique_ptr<platform::Culture> CultureNamed(std::string_view localeName);

std::unique_ptr<platform::FileSystem> RealFileSystem();

}  // namespace settings_test
