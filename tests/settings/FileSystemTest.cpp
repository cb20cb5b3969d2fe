// The file-system back end of this platform: POSIX natively, Win32 under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "settings/BackEnds.h"
#include "settings/TemporaryFolder.h"

namespace {

using platform::PathKind;
using settings_test::Bytes;
using settings_test::WriteBytes;

class FileSystemTest : public testing::Test {
protected:
    settings_test::TemporaryFolder folder;
    std::unique_ptr<platform::FileSystem> files = settings_test::RealFileSystem();

    // The failure's message, which must name the path.
    std::u16string FailureOf(const std::function<void()>& work, const std::u16string& path) {
        try {
            work();
        } catch (const platform::FileError& failure) {
            const std::u16string message = base::Utf8ToUtf16(failure.what());
            EXPECT_NE(message.find(path), std::u16string::npos) << failure.what();
            return message;
        }
        ADD_FAILURE() << "no FileError";
        return {};
    }
};

TEST_F(FileSystemTest, ExamineKnowsFilesAndFoldersAndCallsEverythingElseMissing) {
    WriteBytes(folder.Path() / "file", "x");
    std::filesystem::create_directory(folder.Path() / "sub");
    const std::pair<std::u16string, PathKind> cases[] = {
        {folder.Text(u"file"), PathKind::File},
        {folder.Text(u"sub"), PathKind::Directory},
        {folder.Text(u"absent"), PathKind::Missing},
        {folder.Text(u"file") + u"/below", PathKind::Missing},
        {folder.Text(u"absent") + u"/below", PathKind::Missing},
        {folder.Text(u"file") + std::u16string(1, u'\0') + u"tail", PathKind::Missing},
        {folder.Text(std::u16string(5000, u'n')), PathKind::Missing},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(files->Examine(path), kind) << base::Utf16ToUtf8(path);
}

TEST_F(FileSystemTest, WriteAllReplacesTheWholeContentAndReadAllGivesItBack) {
    const std::u16string path = folder.Text(u"Z\u00FCrich \U0001F600.ini");
    std::vector<std::uint8_t> every(256 * 3);
    std::iota(every.begin(), every.end(), std::uint8_t{0});

    files->WriteAll(path, every);
    EXPECT_EQ(files->ReadAll(path), every);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(path)));

    const std::vector<std::uint8_t> shorter = {'a', 'b'};
    files->WriteAll(path, shorter);
    EXPECT_EQ(files->ReadAll(path), shorter);
    EXPECT_EQ(Bytes(std::filesystem::path(path)), "ab");

    files->WriteAll(path, {});
    EXPECT_TRUE(files->ReadAll(path).empty());
}

TEST_F(FileSystemTest, FailuresNameThePath) {
    std::filesystem::create_directory(folder.Path() / "sub");
    const std::u16string absent = folder.Text(u"absent.ini"), sub = folder.Text(u"sub"),
                         inMissing = folder.Text(u"missing") + u"/Corvane.ini";
    FailureOf([&] { files->ReadAll(absent); }, absent);
    FailureOf([&] { files->ReadAll(sub); }, sub);
    const std::u16string message =
        FailureOf([&] { files->WriteAll(inMissing, std::vector<std::uint8_t>{1}); }, inMissing);
    EXPECT_NE(message.find(u"could not be written"), std::u16string::npos);
    FailureOf([&] { files->WriteAll(sub, std::vector<std::uint8_t>{1}); }, sub);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "sub"));

    // A NUL would cut the path short and name another file.
    WriteBytes(folder.Path() / "cut", "keep");
    const std::u16string withNul = folder.Text(u"cut") + std::u16string(1, u'\0') + u".ini";
    EXPECT_THROW(files->WriteAll(withNul, std::vector<std::uint8_t>{1}), platform::FileError);
    EXPECT_THROW(files->ReadAll(withNul), platform::FileError);
    EXPECT_EQ(Bytes(folder.Path() / "cut"), "keep");
}

TEST_F(FileSystemTest, CreateNewFileWritesOnlyWhereNothingIsYet) {
    const std::u16string path = folder.Text(u"new.ini");
    const std::vector<std::uint8_t> first = {'o', 'n', 'e'}, second = {'t', 'w', 'o'};

    EXPECT_TRUE(files->CreateNewFile(path, first));
    EXPECT_EQ(Bytes(std::filesystem::path(path)), "one");
    EXPECT_FALSE(files->CreateNewFile(path, second));
    EXPECT_EQ(Bytes(std::filesystem::path(path)), "one");

    // A folder of that name, a missing folder on the way and a NUL are failures that name the path.
    std::filesystem::create_directory(folder.Path() / "sub");
    const std::u16string sub = folder.Text(u"sub"), inMissing = folder.Text(u"missing") + u"/new.ini";
    EXPECT_NE(FailureOf([&] { files->CreateNewFile(sub, first); }, sub).find(u"could not be written"),
              std::u16string::npos);
    FailureOf([&] { files->CreateNewFile(inMissing, first); }, inMissing);
    EXPECT_THROW(files->CreateNewFile(path + std::u16string(1, u'\0'), first), platform::FileError);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "sub"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST_F(FileSystemTest, CreateFolderMakesOneFolderBeneathAParentThatIsThere) {
    const std::u16string config = folder.Text(u"Config");
    EXPECT_TRUE(files->CreateFolder(config));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "Config"));
    EXPECT_FALSE(files->CreateFolder(config));

    const std::u16string chain = folder.Text(u"missing") + u"/Config";
    const std::u16string message = FailureOf([&] { files->CreateFolder(chain); }, chain);
    EXPECT_NE(message.find(u"could not be created"), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
    EXPECT_THROW(files->CreateFolder(config + std::u16string(1, u'\0') + u"x"), platform::FileError);
}

TEST_F(FileSystemTest, AbsolutePathPutsTheCurrentFolderInFrontOfARelativePath) {
    const std::u16string current = std::filesystem::current_path().u16string();
    const std::u16string absolute = folder.Text(u"a.ini");
    EXPECT_EQ(files->AbsolutePath(absolute), absolute);
    EXPECT_EQ(std::filesystem::path(files->AbsolutePath(u"Corvane.ini")),
              std::filesystem::path(current) / "Corvane.ini");
}

}  // namespace
