// The plug-in's settings object: the server address the key browser starts
// with and a number kept for the file's sake, stored in "Corvane.ini" in the
// editor's plug-in configuration folder.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/SettingsBase.h"

namespace settings {

class IniFile : public framework::SettingsBase {
public:
    // The defaults; writes the default file when there is no file at FilePath
    // (and its folder, when only that is missing). Never reads the file:
    // LoadFromFile does.
    IniFile();

    const std::u16string& RedisDefaultServer() const noexcept { return redisDefaultServer_; }
    void SetRedisDefaultServer(std::u16string value) { redisDefaultServer_ = std::move(value); }
    double Scale() const noexcept { return scale_; }
    void SetScale(double value) noexcept { scale_ = value; }

    const std::u16string& FileName() const noexcept { return fileName_; }
    // The editor's plug-in configuration folder, asked afresh on every use,
    // joined with FileName.
    std::u16string FilePath() const;

    // Asks the editor to open FilePath as a document; true when it answered non-zero.
    bool OpenInEditor() const;

protected:
    std::span<const framework::SettingDeclaration> Settings() const override;
    // The secrets of a server address, in a key line's value or anywhere in the line.
    std::vector<std::u16string> SecretsIn(std::u16string_view line) const override;

private:
    std::u16string redisDefaultServer_;
    double scale_ = 2.5;
    std::u16string fileName_;
};

}  // namespace settings
