// The version resource of the real DLL, read as the About window reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "shell/FileVersionText.h"
#include "support/win32/ThisProcess.h"
#include "win32/WindowsVersionInfo.h"

namespace {

std::u16string BesideThisProgram(const char16_t* file) {
    const std::wstring path = win32_test::BesideThisProgram(reinterpret_cast<const wchar_t*>(file));
    return std::u16string(path.begin(), path.end());
}

TEST(WindowsVersionInfo, TheDllNamesTheNeutralUnicodeTableAndVersion102) {
    const win32::WindowsVersionInfo reader;
    const auto resource = reader.Read(BesideThisProgram(u"Corvane.dll"));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->Translations(), std::vector<std::u16string>{u"000004B0"});
    EXPECT_EQ(shell::FileVersionText(resource.get()), u"1.0.2");
}

TEST(WindowsVersionInfo, AFileWithoutAResourceGivesNone) {
    const win32::WindowsVersionInfo reader;
    EXPECT_EQ(reader.Read(BesideThisProgram(u"version_info_tests.exe")), nullptr);
}

TEST(WindowsVersionInfo, AMissingFileFails) {
    const win32::WindowsVersionInfo reader;
    EXPECT_THROW(reader.Read(BesideThisProgram(u"Corvane\\Corvane.dll")), platform::FileError);
}

}  // namespace
