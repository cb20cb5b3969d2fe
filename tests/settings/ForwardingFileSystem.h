// A file system that passes every call to another, for tests that make one
// call fail or lie while the rest stays real.
#pragma once

#include "platform/FileSystem.h"

namespace settings_test {

class ForwardingFileSystem : public platform::FileSystem {
public:
    explicit ForwardingFileSystem(platform::FileSystem& real) : real_(real) {}

    platform::PathKind Examine(const std::u16string& path) override { return real_.Examine(path); }
    std::vector<std::uint8_t> ReadAll(const std::u16string& path) override { return real_.ReadAll(path); }
    void WriteAll(const std::u16string& path, std::span<const std::uint8_t> bytes) override {
        real_.WriteAll(path, bytes);
    }
    bool CreateNewFile(const std::u16string& path, std::span<const std::uint8_t> bytes) override {
        return real_.CreateNewFile(path, bytes);
    }
    bool CreateFolder(const std::u16string& path) override { return real_.CreateFolder(path); }
    std::u16string AbsolutePath(const std::u16string& path) override { return real_.AbsolutePath(path); }

private:
    platform::FileSystem& real_;
};

}  // namespace settings_test
