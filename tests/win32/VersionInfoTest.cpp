// The version resource of the real DLL, read as the About window reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "shell/FileVersionText.h"
#include "win32/WindowsVersionInfo.h"

namespace {

std::u16string BesideThisProgram(const char16_t* file) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string folder(reinterpret_cast<const char16_t*>(path));
    folder.resize(folder.find_last_of(u"\\/") + 1);
    return folder + file;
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
