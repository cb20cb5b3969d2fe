// Version resources through the Windows version-information functions.
#pragma once

#include "platform/VersionInfo.h"

namespace win32 {

class WindowsVersionInfo : public platform::VersionInfo {
public:
    std::unique_ptr<platform::VersionResource> Read(const std::u16string& path) const override;
};

}  // namespace win32
