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
    // Writes the bytes into a file that does not exist yet; false, writing
    // nothing, when something other than a folder is already there, even a
    // file that appeared a moment ago or one that cannot be examined. Throws
    // FileError otherwise, a folder of that name included.
    virtual bool CreateNewFile(const std::u16string& path, std::span<const std::uint8_t> bytes) = 0;
    // Creates the one folder at path, beneath a parent that must exist (never
    // a chain of folders); false when something is already there. Throws
    // FileError with the cause otherwise.
    virtual bool CreateFolder(const std::u16string& path) = 0;
    // A path that is not fully qualified, made absolute against the current folder.
    virtual std::u16string AbsolutePath(const std::u16string& path) = 0;
};

inline FileSystem& Files() { return Service<FileSystem>::Get(); }

}  // namespace platform
