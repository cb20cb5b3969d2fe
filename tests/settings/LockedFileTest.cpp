// A settings file that another process holds without read sharing.
#include <windows.h>

#include <gtest/gtest.h>

#include "settings/IniFile.h"
#include "settings/SettingsWorld.h"

namespace {

TEST(LockedSettingsFile, IsReportedInOneBoxAndTheSettingsKeepTheirDefaults) {
    settings_test::SettingsWorld world("en-US");
    settings::IniFile settings;
    settings_test::WriteBytes(world.SettingsFile(), "RedisDefaultServer=locked:1\r\nScale=9\r\n");
    const std::u16string path = settings.FilePath();
    HANDLE lock = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    settings.LoadFromFile(path);
    CloseHandle(lock);

    EXPECT_EQ(settings.RedisDefaultServer(), u"");
    EXPECT_EQ(settings.Scale(), 2.5);
    const std::vector<settings_test::Box> boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"FileError");
    EXPECT_TRUE(boxes[0].text.starts_with(u"Reading properties failed with message:\r\n\r\nThe file \"" + path +
                                          u"\" could not be read: "))
        << testing::PrintToString(boxes[0].text);
}

}  // namespace
