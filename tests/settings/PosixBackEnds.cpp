#include "posix/IcuCulture.h"
#include "posix/PosixFileSystem.h"
#include "settings/BackEnds.h"

namespace settings_test {

std::unique_ptr<platform::Culture> CultureNamed(std::string_view localeName) {
    return std::make_unique<posix::IcuCulture>(localeName);
}

std::unique_ptr<platform::FileSystem> RealFileSystem() { return std::make_unique<posix::PosixFileSystem>(); }

}  // namespace settings_test
