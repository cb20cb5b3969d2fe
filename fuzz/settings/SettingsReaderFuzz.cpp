// Whatever the bytes, the settings reader neither crashes nor trips a
// sanitizer, and every box it shows is one of its own for a line or a value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/SettingsBase.h"
#include "platform/Dialogs.h"
#include "posix/IcuCulture.h"

namespace {

class FuzzSettings : public framework::SettingsBase {
public:
    const std::u16string& Server() const { return server_; }
    void SetServer(std::u16string value) { server_ = std::move(value); }
    double Scale() const { return scale_; }
    void SetScale(double value) { scale_ = value; }

protected:
    std::span<const framework::SettingDeclaration> Settings() const override;

private:
    std::u16string server_;
    double scale_ = 2.5;
};

constexpr framework::SettingDeclaration kSettings[] = {
    framework::DeclareSetting<FuzzSettings, &FuzzSettings::Server, &FuzzSettings::SetServer>(u"Server", u"Strings",
                                                                                             u"The server"),
    framework::DeclareSetting<FuzzSettings, &FuzzSettings::Scale, &FuzzSettings::SetScale>(u"Scale", std::nullopt,
                                                                                           std::nullopt),
};

std::span<const framework::SettingDeclaration> FuzzSettings::Settings() const { return kSettings; }

class CheckingDialogs : public platform::Dialogs {
public:
    void ShowMessage(const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon,
                     platform::MessageOwner owner) override {
        const bool known = text.starts_with(u"Parsing \"") || text.starts_with(u"Setting property ");
        if (!known || caption != u"ArgumentException" || icon != platform::MessageIcon::Error ||
            owner != platform::MessageOwner::None ||
            text.find(u" failed with message:\r\n\r\n") == std::u16string::npos) {
            std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static posix::IcuCulture english("en-US");
    static posix::IcuCulture german("de-DE");
    static CheckingDialogs dialogs;
    static const bool installed = platform::Service<platform::Dialogs>::Install(&dialogs) == nullptr;
    (void)installed;
    platform::Service<platform::Culture>::Install(size % 2 == 0 ? static_cast<platform::Culture*>(&english) : &german);

    FuzzSettings settings;
    settings.LoadFromContent({data, size});
    return 0;
}
