#include <windows.h>

#include <stdexcept>
#include <string>

#include "base/Utf.h"
#include "settings/BackEnds.h"
#include "win32/NlsCulture.h"
#include "win32/Win32FileSystem.h"

namespace settings_test {

std::unique_ptr<platform::Culture> CultureNamed(std::string_view localeName) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    const std::string actual = base::Utf16ToUtf8(reinterpret_cast<const char16_t*>(name));
    if (actual != localeName) {
        throw std::runtime_error("this case needs the user locale " + std::string(localeName) + " (LANG), not " +
                                 actual);
    }
    return std::make_unique<win32::NlsCulture>();
}

std::unique_ptr<platform::FileSystem> RealFileSystem() { return std::make_unique<win32::Win32FileSystem>(); }

}  // namespace settings_test
