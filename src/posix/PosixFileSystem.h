// Files through POSIX calls, paths UTF-16 in and UTF-8 to the system.
#pragma once

#include "platform/FileSystem.h"

namespace posix {

class PosixFileSystem : public platform::FileSystem {
public:
    // Regular files are files, folders are folders; anything else, and a path
    // that cannot be examined, is missing.
    platform::PathKind Examine(const std::u16string& path) override;
    // Only a regular file is read.
    std::vector<std::uint8_t> ReadAll(const std::u16string& path) override;
    void WriteAll(const std::u16string& path, std::span<const std::uint8_t> bytes) override;
    bool CreateNewFile(const std::u16string& path, std::span<const std::uint8_t> bytes) override;
    bool CreateFolder(const std::u16string& path) override;
    std::u16string AbsolutePath(const std::u16string& path) override;
};

}  // namespace posix
