// Files through the Win32 API with UTF-16 paths.
#pragma once

#include "platform/FileSystem.h"

namespace win32 {

class Win32FileSystem : public platform::FileSystem {
public:
    // A folder is a folder; a path the system cannot examine is missing.
    platform::PathKind Examine(const std::u16string& path) override;
    std::vector<std::uint8_t> ReadAll(const std::u16string& path) override;
    void WriteAll(const std::u16string& path, std::span<const std::uint8_t> bytes) override;
    bool CreateNewFile(const std::u16string& path, std::span<const std::uint8_t> bytes) override;
    bool CreateFolder(const std::u16string& path) override;
    std::u16string AbsolutePath(const std::u16string& path) override;
};

}  // namespace win32
