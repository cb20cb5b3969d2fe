// The plug-in framework's settings base: writes a settings object's declared
// settings to an INI file and reads them back. What goes wrong is shown in an
// error box captioned with the failure's kind, and the work goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/SettingDeclaration.h"

namespace framework {

class SettingsBase {
public:
    virtual ~SettingsBase() = default;

    // Writes every setting, section by section, as UTF-8 without a byte-order
    // mark with CR LF line ends, creating the file or replacing its content.
    // An empty path writes nothing.
    void SaveToFile(const std::u16string& path);

    // Writes the settings as SaveToFile does, but only into a new file: a file
    // already at path, even one that appeared a moment ago, stays as it is and
    // nothing is shown. A missing folder of the file is created first, that
    // one folder only, as a portable editor leaves its configuration folder
    // to the plug-ins.
    void SaveToNewFile(const std::u16string& path);

    // Reads the file at path into the settings; an empty path or no file there
    // does nothing. A file that cannot be read leaves every setting as it was.
    void LoadFromFile(const std::u16string& path);

    // Reads a file's content into the settings, as LoadFromFile does once it
    // has the file's bytes: "key=value" lines in whatever section, each key
    // once, each value converted and stored if a setting has that exact name.
    void LoadFromContent(std::span<const std::uint8_t> content);

protected:
    SettingsBase() = default;
    SettingsBase(const SettingsBase&) = default;
    SettingsBase& operator=(const SettingsBase&) = default;

    // The class's settings in declaration order.
    virtual std::span<const SettingDeclaration> Settings() const = 0;

    // What a line of the file holds that no message may show (a password in
    // a server address, say); the reader's boxes hide it. None by default.
    virtual std::vector<std::u16string> SecretsIn(std::u16string_view) const { return {}; }

    // Between key and value, for the writer and the reader.
    char16_t Separator = u'=';

private:
    // Builds the file's bytes and hands them to write; a failure of either shows the Saving box.
    void Save(const std::u16string& path, const std::function<void(std::span<const std::uint8_t>)>& write);
};

// Only a file counts: a folder, or a path that cannot be examined, is no file.
bool IsExistingFile(const std::u16string& path);

}  // namespace framework
