// Files as the settings and the About window need them. Paths are UTF-16.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "platform/Service.h"

namespace platform {

CORVANE_FAILURE_KIND(FileError, base::Failure);

enum class PathKind { Missing, File, Directory };

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // A path that cannot be examined counts as missing.
    virtual PathKind Examine(const std::u16string& path) = 0;
    // Both throw FileError with a message naming the path and the cause.
    virtual std::vector<std::uint8_t> ReadAll(const std::u16string& path) = 0;
    virtual void WriteAll(const std::u16string& path, std::span<const std::uint8_t> bytes) = 0;
    // A path that is not fully qualified, made absolute against the current folder.
    virtual std::u16string AbsolutePath(const std::u16string& path) = 0;
};

inline FileSystem& Files() { return Service<FileSystem>::Get(); }

}  // namespace platform
