// A pipe where the settings file should be must not hold the editor's thread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "posix/PosixFileSystem.h"
#include "settings/TemporaryFolder.h"

namespace {

TEST(PosixFileSystem, APipeIsNoFileAndIsNeitherReadNorWrittenByWaiting) {
    const settings_test::TemporaryFolder folder;
    const std::filesystem::path pipe = folder.Path() / "Corvane.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    posix::PosixFileSystem files;
    const std::u16string path = pipe.u16string();

    EXPECT_EQ(files.Examine(path), platform::PathKind::Missing);
    EXPECT_THROW(files.ReadAll(path), platform::FileError);
    EXPECT_THROW(files.WriteAll(path, std::vector<std::uint8_t>{1}), platform::FileError);
    EXPECT_FALSE(files.CreateNewFile(path, std::vector<std::uint8_t>{1}));  // something is there: left alone
}

}  // namespace
