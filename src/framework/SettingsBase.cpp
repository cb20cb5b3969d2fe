#include "framework/SettingsBase.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "base/SecretMask.h"
#include "base/Utf.h"
#include "base/WhiteSpace.h"
#include "framework/TextFile.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"

namespace framework {
namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr std::u16string_view kDefaultSection = u"Misc";

std::u16string Joined(std::initializer_list<std::u16string_view> parts) {
    std::u16string text;
    for (const std::u16string_view part : parts) text += part;
    return text;
}

// The fixed beginning, two line breaks and the failure's message, captioned
// with the failure's kind; the secrets of the file hidden wherever they stand.
void ShowFailure(const std::u16string& beginning, const std::exception& failure,
                 const std::vector<std::u16string>& secrets = {}) {
    const std::u16string text = Joined({beginning, u"\r\n\r\n", base::Utf8ToUtf16(failure.what())});
    platform::MessageBoxes().ShowMessage(base::MaskSecrets(text, secrets), base::Utf8ToUtf16(base::KindNameOf(failure)),
                                         platform::MessageIcon::Error, platform::MessageOwner::None);
}

// Value texts by key, in the order in which the keys first came.
class KeyTable {
public:
    void Add(std::u16string key, std::u16string value) {
        if (!index_.try_emplace(key, entries_.size()).second) {
            throw ArgumentException("An item with the same key has already been added. Key: " + base::Utf16ToUtf8(key));
        }
        entries_.emplace_back(std::move(key), std::move(value));
    }
    const std::vector<std::pair<std::u16string, std::u16string>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::u16string, std::u16string>> entries_;
    std::unordered_map<std::u16string, std::size_t> index_;
};

// A key line goes into the table: the key is the text before the first
// separator, the value everything after it (separators included, so a
// base64 password keeps its trailing '='), each without white space at its
// ends. A line without a separator, or with nothing after it, is none.
void ReadLine(std::u16string_view line, char16_t separator, KeyTable& table) {
    const std::size_t at = line.find(separator);
    if (at == std::u16string_view::npos || at + 1 == line.size()) return;
    table.Add(std::u16string(base::TrimWhiteSpace(line.substr(0, at))),
              std::u16string(base::TrimWhiteSpace(line.substr(at + 1))));
}

const SettingDeclaration* FindSetting(std::span<const SettingDeclaration> settings, std::u16string_view name) {
    for (const SettingDeclaration& setting : settings) {
        if (setting.name == name) return &setting;
    }
    return nullptr;
}

struct Section {
    std::u16string_view name;
    std::vector<const SettingDeclaration*> settings;
};

// Sections in the order of their first setting; settings keep their order inside.
std::vector<Section> GroupIntoSections(std::span<const SettingDeclaration> settings) {
    std::vector<Section> sections;
    for (const SettingDeclaration& setting : settings) {
        const std::u16string_view name = setting.category.value_or(kDefaultSection);
        auto section = std::ranges::find(sections, name, &Section::name);
        if (section == sections.end()) section = sections.insert(sections.end(), Section{name, {}});
        section->settings.push_back(&setting);
    }
    return sections;
}

// The folder part of a path: the text before its last backslash or slash.
std::u16string FolderOf(const std::u16string& path) {
    const std::size_t last = path.find_last_of(u"\\/");
    return last == std::u16string::npos ? std::u16string() : path.substr(0, last);
}

}  // namespace

void SettingsBase::SaveToFile(const std::u16string& path) {
    Save(path, [&](std::span<const std::uint8_t> bytes) { platform::Files().WriteAll(path, bytes); });
}

void SettingsBase::SaveToNewFile(const std::u16string& path) {
    Save(path, [&](std::span<const std::uint8_t> bytes) {
        const std::u16string folder = FolderOf(path);
        if (!folder.empty() && platform::Files().Examine(folder) == platform::PathKind::Missing) {
            platform::Files().CreateFolder(folder);
        }
        platform::Files().CreateNewFile(path, bytes);
    });
}

void SettingsBase::Save(const std::u16string& path, const std::function<void(std::span<const std::uint8_t>)>& write) {
    if (path.empty()) return;
    const std::span<const SettingDeclaration> settings = Settings();
    if (settings.empty()) return;
    try {
        const platform::NumberConventions numbers = platform::CurrentCulture().Numbers();
        std::u16string text;
        for (const Section& section : GroupIntoSections(settings)) {
            text += Joined({u"[", section.name, u"]", kLineEnd});
            for (const SettingDeclaration* setting : section.settings) {
                if (setting->description) text += Joined({u"; ", *setting->description, kLineEnd});
                const std::u16string value = setting->valueText(*this, numbers);
                text += Joined({setting->name, {&Separator, 1}, value, kLineEnd});
            }
            text += kLineEnd;
        }
        const std::string bytes = base::Utf16ToUtf8(text);
        write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    } catch (const std::exception& failure) {
        ShowFailure(u"Saving properties failed with message:", failure);
    }
}

void SettingsBase::LoadFromFile(const std::u16string& path) {
    if (path.empty() || !IsExistingFile(path)) return;
    std::vector<std::uint8_t> content;
    try {
        content = platform::Files().ReadAll(path);
    } catch (const std::exception& failure) {
        ShowFailure(u"Reading properties failed with message:", failure);
        return;
    }
    LoadFromContent(content);
}

void SettingsBase::LoadFromContent(std::span<const std::uint8_t> content) {
    const std::u16string text = DecodeText(content);
    // Boxes quote lines and values of the file, which may hold a password.
    std::vector<std::u16string> secrets;
    for (const std::u16string_view line : SplitLines(text)) {
        std::ranges::move(SecretsIn(line), std::back_inserter(secrets));
    }
    KeyTable table;
    for (const std::u16string_view line : SplitLines(text)) {
        try {
            ReadLine(line, Separator, table);
        } catch (const std::exception& failure) {
            ShowFailure(Joined({u"Parsing \"", line, u"\" failed with message:"}), failure, secrets);
        }
    }

    const std::span<const SettingDeclaration> settings = Settings();
    const platform::NumberConventions numbers = platform::CurrentCulture().Numbers();
    for (const auto& [key, value] : table.Entries()) {
        const SettingDeclaration* setting = FindSetting(settings, key);
        if (setting == nullptr) continue;
        try {
            setting->store(*this, value, numbers);
        } catch (const std::exception& failure) {
            const std::u16string_view separator(&Separator, 1);
            ShowFailure(Joined({u"Setting property ", key, separator, u"\"", value, u"\" failed with message:"}),
                        failure, secrets);
        }
    }
}

bool IsExistingFile(const std::u16string& path) { return platform::Files().Examine(path) == platform::PathKind::File; }

}  // namespace framework
