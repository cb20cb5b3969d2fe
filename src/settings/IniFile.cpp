#include "settings/IniFile.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "framework/Editor.h"
#include "framework/PathJoin.h"
#include "redis/SecretMask.h"
#include "settings/PluginName.h"

namespace settings {
namespace {

constexpr framework::SettingDeclaration kSettings[] = {
    framework::DeclareSetting<IniFile, &IniFile::RedisDefaultServer, &IniFile::SetRedisDefaultServer>(
        u"RedisDefaultServer", u"Strings", u"Redis default server"),
    framework::DeclareSetting<IniFile, &IniFile::Scale, &IniFile::SetScale>(u"Scale", std::nullopt, std::nullopt),
};

// The plug-in's name without NUL, '.' and ' ' at its ends, and ".ini".
std::u16string SettingsFileName() {
    constexpr std::u16string_view kTrimmed(u"\0. ", 3);
    std::u16string_view name(kPluginName);
    const std::size_t first = name.find_first_not_of(kTrimmed);
    name = first == std::u16string_view::npos ? std::u16string_view() : name.substr(first);
    name = name.substr(0, name.find_last_not_of(kTrimmed) + 1);
    return std::u16string(name) + u".ini";
}

}  // namespace

IniFile::IniFile() : fileName_(SettingsFileName()) {
    // Only into a new file: one that the user (or another editor) put there
    // since the test is never replaced.
    if (!framework::IsExistingFile(FilePath())) SaveToNewFile(FilePath());
}

std::u16string IniFile::FilePath() const {
    return framework::JoinPath({framework::editor::PluginsConfigDir(), fileName_});
}

bool IniFile::OpenInEditor() const { return framework::editor::OpenDocument(FilePath()); }

std::span<const framework::SettingDeclaration> IniFile::Settings() const { return kSettings; }

std::vector<std::u16string> IniFile::SecretsIn(std::u16string_view line) const {
    std::vector<std::u16string> secrets = redis::SecretsOf(line);
    if (const std::size_t separator = line.find(Separator); separator != std::u16string_view::npos)
        std::ranges::move(redis::SecretsOf(line.substr(separator + 1)), std::back_inserter(secrets));
    return secrets;
}

}  // namespace settings
