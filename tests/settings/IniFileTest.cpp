#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "framework/Editor.h"
#include "settings/ForwardingFileSystem.h"
#include "settings/SettingsWorld.h"
#include "shell/Commands.h"

namespace {

using settings_test::Box;
using settings_test::Bytes;
using settings_test::SettingsWorld;
using settings_test::WriteBytes;

constexpr char kDefaultFile[] =
    "[Strings]\r\n"
    "; Redis default server\r\n"
    "RedisDefaultServer=\r\n"
    "\r\n"
    "[Misc]\r\n"
    "Scale=2.5\r\n"
    "\r\n";

class IniFileTest : public testing::Test {
protected:
    SettingsWorld world{"en-US"};

    std::size_t ConfigQueries() const { return world.editor.SentOf(host::NPPM_GETPLUGINSCONFIGDIR).size(); }

    // The paths the editor was asked to open, read while each message was being handled.
    std::vector<std::u16string> opened;
    void RecordOpenRequests(host::LResult answer = 1) {
        world.editor.OnMessage(host::NPPM_DOOPEN, [this, answer](const fakes::SentMessage& sent) {
            EXPECT_EQ(sent.window, fakes::FakeEditor::MainWindow());
            EXPECT_EQ(sent.wParam, 0u);
            opened.emplace_back(reinterpret_cast<const char16_t*>(sent.lParam));
            return answer;
        });
    }
};

TEST_F(IniFileTest, ConstructionWithoutAFileWritesTheDefaultFileAndNothingElse) {
    const settings::IniFile settings;

    EXPECT_EQ(Bytes(world.SettingsFile()), kDefaultFile);
    EXPECT_EQ(sizeof kDefaultFile - 1, 79u);
    EXPECT_EQ(settings.RedisDefaultServer(), u"");
    EXPECT_EQ(settings.Scale(), 2.5);
    EXPECT_EQ(settings.FileName(), u"Corvane.ini");
    EXPECT_TRUE(world.Boxes().empty());
    // The path is asked for afresh for the test and again for the write.
    EXPECT_EQ(ConfigQueries(), 4u);
    EXPECT_EQ(world.heap.LiveBlocks(), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(world.folder.Path()), {}), 1);
}

TEST_F(IniFileTest, ConstructionNeitherRewritesNorReadsAFileThatExists) {
    const std::string edited = "[Strings]\nRedisDefaultServer=cache:6380\nScale=7\n";
    WriteBytes(world.SettingsFile(), edited);

    const settings::IniFile settings;

    EXPECT_EQ(Bytes(world.SettingsFile()), edited);
    EXPECT_EQ(settings.RedisDefaultServer(), u"");
    EXPECT_EQ(settings.Scale(), 2.5);
    EXPECT_EQ(ConfigQueries(), 2u);
    EXPECT_TRUE(world.Boxes().empty());
}

TEST_F(IniFileTest, AFolderNamedLikeTheFileCountsAsNoFileAndItsWriteFails) {
    std::filesystem::create_directory(world.SettingsFile());

    settings::IniFile settings;
    const std::vector<Box> boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"FileError");
    EXPECT_TRUE(boxes[0].text.starts_with(u"Saving properties failed with message:\r\n\r\nThe file \"" +
                                          world.folder.Text(u"Corvane.ini") + u"\" could not be written: "))
        << testing::PrintToString(boxes[0].text);

    settings.LoadFromFile(settings.FilePath());
    EXPECT_EQ(world.dialogs.shown.size(), 1u);  // the reader says nothing
    EXPECT_TRUE(std::filesystem::is_directory(world.SettingsFile()));
}

// A portable editor leaves its plug-in configuration folder to the plug-ins.
TEST_F(IniFileTest, AMissingConfigFolderIsCreatedBeneathItsParentAndGetsTheDefaultFile) {
    const std::u16string config = world.folder.Text(u"Config") + u"/";
    world.AnswerConfigFolder(config);
    RecordOpenRequests();

    shell::OpenSettingsFileCommand();

    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_EQ(Bytes(world.folder.Path() / "Config" / "Corvane.ini"), kDefaultFile);
    EXPECT_EQ(opened, std::vector<std::u16string>{config + u"Corvane.ini"});
}

// Only the one folder: a path whose parent is missing too is no place to build a chain in.
TEST_F(IniFileTest, AConfigFolderWhoseParentIsMissingGivesTheSavingBoxAndNothingIsCreated) {
    const std::u16string config = world.folder.Text(u"missing") + u"/Config/";
    world.AnswerConfigFolder(config);
    RecordOpenRequests();

    shell::OpenSettingsFileCommand();

    const std::vector<Box> boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"FileError");
    const std::u16string beginning = u"Saving properties failed with message:\r\n\r\nThe folder \"" +
                                     world.folder.Text(u"missing") + u"/Config\" could not be created: ";
    EXPECT_TRUE(boxes[0].text.starts_with(beginning)) << testing::PrintToString(boxes[0].text);
    EXPECT_GT(boxes[0].text.size(), beginning.size() + 1);  // the system's reason follows
    EXPECT_EQ(opened, std::vector<std::u16string>{config + u"Corvane.ini"});
    EXPECT_FALSE(std::filesystem::exists(world.folder.Path() / "missing"));
}

// The real file system, except that the settings file cannot be examined
// (it counts as missing); `meanwhile` runs first, as another program would.
class UnexaminableSettingsFile : public settings_test::ForwardingFileSystem {
public:
    UnexaminableSettingsFile(platform::FileSystem& real, std::u16string path, std::function<void()> meanwhile)
        : ForwardingFileSystem(real), path_(std::move(path)), meanwhile_(std::move(meanwhile)) {}
    platform::PathKind Examine(const std::u16string& path) override {
        if (path != path_) return ForwardingFileSystem::Examine(path);
        meanwhile_();
        return platform::PathKind::Missing;
    }

private:
    std::u16string path_;
    std::function<void()> meanwhile_;
};

TEST_F(IniFileTest, AFileThereWhenTheDefaultFileIsWrittenIsNeverReplaced) {
    const std::string users = "RedisDefaultServer=users:6380\r\n";
    const std::pair<const char*, bool> cases[] = {
        {"appears between the test and the write", false},
        {"there all along, its attributes unreadable", true},
    };
    for (const auto& [name, thereBefore] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove(world.SettingsFile());
        if (thereBefore) WriteBytes(world.SettingsFile(), users);
        UnexaminableSettingsFile files(world.Files(), world.folder.Text(u"Corvane.ini"),
                                       [&] { WriteBytes(world.SettingsFile(), users); });
        const platform::ScopedService<platform::FileSystem> service(files);

        const settings::IniFile settings;

        EXPECT_EQ(Bytes(world.SettingsFile()), users);
        EXPECT_TRUE(world.Boxes().empty());
    }
}

TEST_F(IniFileTest, OpenSettingsFileCreatesTheFileOnceAndOpensItEveryTime) {
    RecordOpenRequests();
    const std::u16string path = world.folder.Text(u"Corvane.ini");

    shell::OpenSettingsFileCommand();
    EXPECT_EQ(Bytes(world.SettingsFile()), kDefaultFile);

    const std::string edited = "RedisDefaultServer=edited:1\r\n";
    WriteBytes(world.SettingsFile(), edited);
    shell::OpenSettingsFileCommand();

    EXPECT_EQ(Bytes(world.SettingsFile()), edited);
    EXPECT_EQ(opened, (std::vector<std::u16string>{path, path}));
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_EQ(world.heap.LiveBlocks(), 0u);
}

struct JoinCase {
    std::u16string folder;
    std::u16string path;
};

TEST_F(IniFileTest, FilePathJoinsTheFolderAskedForOnEveryUse) {
    const settings::IniFile settings;
    const JoinCase cases[] = {
        {u"C:\\npp\\plugins\\Config", u"C:\\npp\\plugins\\Config\\Corvane.ini"},
        {u"C:\\npp\\plugins\\Config\\", u"C:\\npp\\plugins\\Config\\Corvane.ini"},
        {u"C:/npp/plugins/Config/", u"C:/npp/plugins/Config/Corvane.ini"},
        {u"relative", u"relative\\Corvane.ini"},
        {u"", u"Corvane.ini"},
    };
    for (const JoinCase& c : cases) {
        world.AnswerConfigFolder(c.folder);
        world.editor.ClearSent();
        EXPECT_EQ(settings.FilePath(), c.path);
        EXPECT_EQ(ConfigQueries(), 2u);
    }
}

TEST_F(IniFileTest, OpenInEditorIsTrueWhenTheEditorsAnswerIsNotZeroIn32Bits) {
    const settings::IniFile settings;
    const std::pair<host::LResult, bool> cases[] = {{0, false}, {1, true}, {-1, true}, {host::LResult{1} << 32, false}};
    for (const auto& [answer, expected] : cases) {
        RecordOpenRequests(answer);
        EXPECT_EQ(settings.OpenInEditor(), expected) << answer;
    }
    EXPECT_EQ(opened.size(), std::size(cases));
    EXPECT_EQ(opened.back(), world.folder.Text(u"Corvane.ini"));
}

TEST(GermanIniFile, TheDefaultFileWritesScaleWithTheDecimalComma) {
    SettingsWorld world("de-DE");
    const settings::IniFile settings;
    std::string expected = kDefaultFile;
    expected.replace(expected.find("2.5"), 3, "2,5");
    EXPECT_EQ(Bytes(world.SettingsFile()), expected);
}

}  // namespace
