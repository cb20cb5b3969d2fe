// The reader, through IniFile and real files: what each file content sets, and
// the boxes it shows, with their exact texts, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "settings/ForwardingFileSystem.h"
#include "settings/IniFile.h"
#include "settings/SettingsWorld.h"

namespace {

using settings_test::Box;
using settings_test::SettingsWorld;
using settings_test::WriteBytes;

// Before each read the settings hold values no file sets, so that "sets
// nothing" and "sets the default" differ.
constexpr char16_t kServerBefore[] = u"before:1";
constexpr double kScaleBefore = -1.0;

struct Outcome {
    std::u16string server = kServerBefore;
    double scale = kScaleBefore;
    std::vector<Box> boxes = {};
};

Box Parsing(const std::u16string& line, const std::u16string& key) {
    return {u"Parsing \"" + line +
                u"\" failed with message:\r\n\r\nAn item with the same key has already been added. Key: " + key,
            u"ArgumentException"};
}

Box SettingProperty(const std::u16string& key, const std::u16string& value, const std::u16string& from,
                    const std::u16string& to) {
    return {u"Setting property " + key + u"=\"" + value + u"\" failed with message:\r\n\r\nObject of type '" + from +
                u"' cannot be converted to type '" + to + u"'.",
            u"ArgumentException"};
}

// Writes the content as the settings file and reads it into a settings object.
Outcome Read(SettingsWorld& world, const std::string& content) {
    settings::IniFile settings;  // the file is written only after construction
    WriteBytes(world.SettingsFile(), content);
    settings.SetRedisDefaultServer(kServerBefore);
    settings.SetScale(kScaleBefore);
    world.dialogs.shown.clear();
    settings.LoadFromFile(settings.FilePath());
    return {settings.RedisDefaultServer(), settings.Scale(), world.Boxes()};
}

void ExpectOutcome(SettingsWorld& world, const std::string& content, const Outcome& expected) {
    SCOPED_TRACE(testing::PrintToString(content));
    const Outcome outcome = Read(world, content);
    EXPECT_EQ(outcome.server, expected.server);
    EXPECT_EQ(outcome.scale, expected.scale);
    EXPECT_EQ(outcome.boxes, expected.boxes);
}

struct ValueCase {
    std::string text;
    Outcome server;  // the text as the value of RedisDefaultServer
    Outcome scale;   // the text as the value of Scale
};

// The cases of one culture: each text as the value of either setting.
void ExpectValueCases(SettingsWorld& world, std::span<const ValueCase> cases) {
    for (const ValueCase& c : cases) {
        ExpectOutcome(world, "RedisDefaultServer=" + c.text + "\r\n", c.server);
        ExpectOutcome(world, "Scale=" + c.text + "\r\n", c.scale);
    }
}

const std::u16string kText = u"std::u16string", kInteger = u"std::int32_t", kNumber = u"double", kTruth = u"bool";

// The address takes its text as written; Scale takes what converts to a number.
TEST(SettingsReader, TheAddressTakesAnyTextAndScaleOnlyANumber) {
    SettingsWorld world("en-US");
    const ValueCase cases[] = {
        {"6379", {.server = u"6379"}, {.scale = 6379.0}},
        {"-2", {.server = u"-2"}, {.scale = -2.0}},
        {"1e3", {.server = u"1e3"}, {.scale = 1000.0}},
        {"2.5", {.server = u"2.5"}, {.scale = 2.5}},
        {"2,5", {.server = u"2,5"}, {.scale = 25.0}},  // a group separator, not a decimal one
        {"9999999999", {.server = u"9999999999"}, {.scale = 9999999999.0}},
        {"TRUE", {.server = u"TRUE"}, {.boxes = {SettingProperty(u"Scale", u"TRUE", kTruth, kNumber)}}},
        {"false", {.server = u"false"}, {.boxes = {SettingProperty(u"Scale", u"false", kTruth, kNumber)}}},
        {"localhost:6379",
         {.server = u"localhost:6379"},
         {.boxes = {SettingProperty(u"Scale", u"localhost:6379", kText, kNumber)}}},
        {"abc", {.server = u"abc"}, {.boxes = {SettingProperty(u"Scale", u"abc", kText, kNumber)}}},
        {"1e400", {.server = u"1e400"}, {.boxes = {SettingProperty(u"Scale", u"1e400", kText, kNumber)}}},
        {"  4  ", {.server = u"4"}, {.scale = 4.0}},
        // White space alone is the empty text; nothing at all sets nothing.
        {"   ", {.server = u""}, {.boxes = {SettingProperty(u"Scale", u"", kText, kNumber)}}},
        {"", {}, {}},
        // Everything after the first '=' is the value, '=' characters included.
        {"a=b=c", {.server = u"a=b=c"}, {.boxes = {SettingProperty(u"Scale", u"a=b=c", kText, kNumber)}}},
        {"a==b", {.server = u"a==b"}, {.boxes = {SettingProperty(u"Scale", u"a==b", kText, kNumber)}}},
        {"a=", {.server = u"a="}, {.boxes = {SettingProperty(u"Scale", u"a=", kText, kNumber)}}},
        {"=a= ", {.server = u"=a="}, {.boxes = {SettingProperty(u"Scale", u"=a=", kText, kNumber)}}},
        {" = ", {.server = u"="}, {.boxes = {SettingProperty(u"Scale", u"=", kText, kNumber)}}},
        {"=3", {.server = u"=3"}, {.boxes = {SettingProperty(u"Scale", u"=3", kText, kNumber)}}},
        {"host:6380,password=cGFzcw==,ssl=true",
         {.server = u"host:6380,password=cGFzcw==,ssl=true"},
         {.boxes = {SettingProperty(u"Scale", u"host:6380,password=*****,ssl=true", kText, kNumber)}}},
    };
    ExpectValueCases(world, cases);
}

// Whatever the writer puts into the file, the reader takes back unchanged.
void ExpectWrittenValuesToReadBack(SettingsWorld& world) {
    const std::pair<std::u16string, double> cases[] = {
        {u"host:6380,password=cGFzcw==,ssl=true", 2.5},
        {u"192.168.1.20", 1e-300},
        {u"a=", -1234567.125},
        {u"TRUE", 6379.0},
        {u"6379", 0.1},
    };
    for (const auto& [server, scale] : cases) {
        SCOPED_TRACE(testing::PrintToString(server));
        settings::IniFile written;
        written.SetRedisDefaultServer(server);
        written.SetScale(scale);
        written.SaveToFile(written.FilePath());
        settings::IniFile read;
        read.LoadFromFile(read.FilePath());
        EXPECT_EQ(read.RedisDefaultServer(), server);
        EXPECT_EQ(read.Scale(), scale);
        EXPECT_TRUE(world.Boxes().empty());
    }
}

TEST(SettingsReader, WhatTheWriterWritesReadsBack) {
    SettingsWorld world("en-US");
    ExpectWrittenValuesToReadBack(world);
}

TEST(GermanSettingsReader, WhatTheWriterWritesReadsBack) {
    SettingsWorld world("de-DE");
    ExpectWrittenValuesToReadBack(world);
}

struct FileCase {
    const char* content;
    Outcome expected;
};

TEST(SettingsReader, KeyLinesCountWhereverTheyStandAndEachKeyOnlyOnce) {
    SettingsWorld world("en-US");
    const FileCase cases[] = {
        // The default file: its empty server line sets nothing.
        {"[Strings]\r\n; Redis default server\r\nRedisDefaultServer=\r\n\r\n[Misc]\r\nScale=2.5\r\n\r\n",
         {.scale = 2.5}},
        {"Scale=3", {.scale = 3.0}},
        {" Scale = 4", {.scale = 4.0}},
        {" \tScale\t=\t7 \r\n", {.scale = 7.0}},
        {"redisdefaultserver=x\r\nSCALE=3\r\nFilePath=y\r\nFileName=z\r\n", {}},
        {"RedisDefaultServer=first:1\r\n[Misc]\r\n[Strings]\r\nScale=5\r\n", {.server = u"first:1", .scale = 5.0}},
        {"Scale=3\nRedisDefaultServer=lf:1\rFilePath=z", {.server = u"lf:1", .scale = 3.0}},
        {"; a=b\r\n", {}},
        {"; a=b\r\n[Strings]\r\n; a=b\r\n", {.boxes = {Parsing(u"; a=b", u"; a")}}},
        {"[Strings]\r\nScale=3\r\n[Misc]\r\nScale=4\r\n", {.scale = 3.0, .boxes = {Parsing(u"Scale=4", u"Scale")}}},
        {"RedisDefaultServer=one:1\r\n  RedisDefaultServer = two:2\r\n",
         {.server = u"one:1", .boxes = {Parsing(u"  RedisDefaultServer = two:2", u"RedisDefaultServer")}}},
        // Every line's box first, in line order; then the settings'.
        {"Scale=abc\r\nRedisDefaultServer=6379\r\nScale=1\r\nRedisDefaultServer=x\r\nScale=2\r\n",
         {.server = u"6379",
          .boxes = {Parsing(u"Scale=1", u"Scale"), Parsing(u"RedisDefaultServer=x", u"RedisDefaultServer"),
                    Parsing(u"Scale=2", u"Scale"), SettingProperty(u"Scale", u"abc", u"std::u16string", u"double")}}},
        // Keys that name no setting are never converted, so they show nothing.
        {"Other=1\r\nOther=2\r\n", {.boxes = {Parsing(u"Other=2", u"Other")}}},
        // An empty key names no setting; like any other key it comes once.
        {"=\r\n==\r\n=x\r\nx=\r\n", {.boxes = {Parsing(u"=x", u"")}}},
        {"RedisDefaultServer = a = b \r\n", {.server = u"a = b"}},
        {"RedisDefaultServer=a\xFF"
         "b\r\n",
         {.server = u"a\uFFFDb"}},
    };
    for (const FileCase& c : cases) ExpectOutcome(world, c.content, c.expected);
}

// Code units of the text in the given width and byte order, each as bytes.
std::string Encoded(const std::u32string& text, int width, bool bigEndian) {
    std::string bytes;
    for (const char32_t c : text) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes.push_back(static_cast<char>((c >> shift) & 0xFF));
        }
    }
    return bytes;
}

TEST(SettingsReader, ByteOrderMarksReadLikeTheSameTextInUtf8) {
    SettingsWorld world("en-US");
    const std::u32string text = U"[Strings]\r\nRedisDefaultServer=h\u00F6st:6379\r\n[Misc]\r\nScale=3\r\n";
    const std::u32string marked = U"\uFEFF" + text;
    const std::string utf8 = "[Strings]\r\nRedisDefaultServer=h\xC3\xB6st:6379\r\n[Misc]\r\nScale=3\r\n";
    const Outcome expected{.server = u"h\u00F6st:6379", .scale = 3.0};
    for (const std::string& content : {utf8, "\xEF\xBB\xBF" + utf8, Encoded(marked, 2, false), Encoded(marked, 2, true),
                                       Encoded(marked, 4, false), Encoded(marked, 4, true)}) {
        ExpectOutcome(world, content, expected);
    }
}

TEST(SettingsReader, AFileThatCannotBeReadIsReportedOnceAndChangesNothing) {
    SettingsWorld world("en-US");
    // The real file system, except that reading the settings file fails as a locked file does.
    class Locked : public settings_test::ForwardingFileSystem {
    public:
        using ForwardingFileSystem::ForwardingFileSystem;
        std::vector<std::uint8_t> ReadAll(const std::u16string& path) override {
            throw platform::FileError("The file \"" + base::Utf16ToUtf8(path) + "\" could not be read: in use.");
        }
    } locked(world.Files());
    const platform::ScopedService<platform::FileSystem> lockedService(locked);

    settings::IniFile settings;
    settings.SetRedisDefaultServer(kServerBefore);
    settings.LoadFromFile(settings.FilePath());

    EXPECT_EQ(settings.RedisDefaultServer(), kServerBefore);
    EXPECT_EQ(settings.Scale(), 2.5);
    const Box expected{u"Reading properties failed with message:\r\n\r\nThe file \"" + settings.FilePath() +
                           u"\" could not be read: in use.",
                       u"FileError"};
    EXPECT_EQ(world.Boxes(), std::vector<Box>{expected});
}

TEST(SettingsReader, AnEmptyPathOrNoFileDoesNothing) {
    SettingsWorld world("en-US");
    settings::IniFile settings;
    std::filesystem::remove(world.SettingsFile());
    settings.SetScale(kScaleBefore);
    settings.LoadFromFile(u"");
    settings.LoadFromFile(settings.FilePath());
    EXPECT_EQ(settings.Scale(), kScaleBefore);
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(world.SettingsFile()));  // the reader writes nothing
}

// Under de-DE a period groups digits and a comma separates the decimals, so
// an IPv4 address reads as a number: the address still takes it as written.
TEST(GermanSettingsReader, NumbersFollowTheCulturesSeparatorsAndTheAddressStaysText) {
    SettingsWorld world("de-DE");
    const ValueCase cases[] = {
        {"2.5", {.server = u"2.5"}, {.scale = 25.0}},
        {"2,5", {.server = u"2,5"}, {.scale = 2.5}},
        {"1.000,5", {.server = u"1.000,5"}, {.scale = 1000.5}},
        {"1e3", {.server = u"1e3"}, {.scale = 1000.0}},
        {"192.168.1.20", {.server = u"192.168.1.20"}, {.scale = 192168120.0}},
        {"127.0.0.1", {.server = u"127.0.0.1"}, {.scale = 127001.0}},
        {"127.0.0.1:6379",
         {.server = u"127.0.0.1:6379"},
         {.boxes = {SettingProperty(u"Scale", u"127.0.0.1:6379", kText, kNumber)}}},
        {"abc", {.server = u"abc"}, {.boxes = {SettingProperty(u"Scale", u"abc", kText, kNumber)}}},
        {"wahr", {.server = u"wahr"}, {.boxes = {SettingProperty(u"Scale", u"wahr", kText, kNumber)}}},
        {"True", {.server = u"True"}, {.boxes = {SettingProperty(u"Scale", u"True", kTruth, kNumber)}}},
        {"host:6380,password=cGFzcw==,ssl=true",
         {.server = u"host:6380,password=cGFzcw==,ssl=true"},
         {.boxes = {SettingProperty(u"Scale", u"host:6380,password=*****,ssl=true", kText, kNumber)}}},
    };
    ExpectValueCases(world, cases);
}

}  // namespace
