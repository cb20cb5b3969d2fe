// One setting of a settings class, declared by hand since C++ cannot list a
// class's properties: its name, file section, comment, and how its value is
// written and stored. A class's declarations, in order, are the one
// description that both the writer and the reader follow.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/SettingValue.h"
#include "platform/Culture.h"

namespace framework {

class SettingsBase;

struct SettingDeclaration {
    std::u16string_view name;
    std::optional<std::u16string_view> category;     // the file section; none: "Misc"
    std::optional<std::u16string_view> description;  // the comment above the key line; none: no comment
    // The value text the writer puts after the separator.
    std::u16string (*valueText)(const SettingsBase& owner, const platform::NumberConventions& numbers);
    // Stores the value text as the setting's kind takes it, or throws the
    // conversion failure and leaves the setting as it was.
    void (*store)(SettingsBase& owner, std::u16string_view valueText, const platform::NumberConventions& numbers);
};

// Declares a setting of Owner read by Getter and stored by Setter; its kind
// follows from the getter's type:
//   DeclareSetting<IniFile, &IniFile::Scale, &IniFile::SetScale>(u"Scale", std::nullopt, std::nullopt)
template <class Owner, auto Getter, auto Setter>
constexpr SettingDeclaration DeclareSetting(std::u16string_view name, std::optional<std::u16string_view> category,
                                            std::optional<std::u16string_view> description) {
    using Value = std::remove_cvref_t<std::invoke_result_t<decltype(Getter), const Owner&>>;
    return {
        name,
        category,
        description,
        [](const SettingsBase& owner, const platform::NumberConventions& numbers) {
            return SettingKind<Value>::ValueText(std::invoke(Getter, static_cast<const Owner&>(owner)), numbers);
        },
        [](SettingsBase& owner, std::u16string_view valueText, const platform::NumberConventions& numbers) {
            std::invoke(Setter, static_cast<Owner&>(owner), SettingKind<Value>::FromValueText(valueText, numbers));
        },
    };
}

}  // namespace framework
