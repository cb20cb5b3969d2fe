// The settings reader's boxes quote lines and values of the file: the
// passwords of the file's server addresses are masked in them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf.h"
#include "fakes/FakeCulture.h"
#include "settings/IniFile.h"
#include "support/panel/PanelWorld.h"

namespace {

class SettingsBoxes : public panel_test::PanelWorld {
protected:
    std::vector<std::u16string> BoxesFor(const std::string& content) {
        settings::IniFile settings;
        dialogs.shown.clear();
        settings.LoadFromContent({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
        std::vector<std::u16string> texts;
        for (const fakes::ShownMessage& box : dialogs.shown) texts.push_back(box.text);
        return texts;
    }

    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService{culture};
};

const std::u16string kRepeated = u"failed with message:\r\n\r\nAn item with the same key has already been added. Key: ";

TEST_F(SettingsBoxes, AQuotedLineHidesEveryPasswordOfTheFile) {
    const std::string line = "; RedisDefaultServer=host,password=secret,tunnel=http://bob:pw@proxy:3128";
    const std::vector<std::u16string> boxes =
        BoxesFor("[Strings]\r\nRedisDefaultServer=h:1,password=hidden\r\n" + line + "\r\n" + line + "\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"Parsing \"; RedisDefaultServer=host,password=*****,tunnel=http://*****@proxy:3128\" " +
                            kRepeated + u"; RedisDefaultServer");
}

TEST_F(SettingsBoxes, TheKeyOfARepeatedLineHidesAPasswordOfAnotherLine) {
    // The password of the server line stands in the repeated line's key.
    const std::vector<std::u16string> boxes =
        BoxesFor("RedisDefaultServer=h:1,password=hidden\r\nhidden=1\r\nhidden=2\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"Parsing \"*****=2\" " + kRepeated + u"*****");
}

TEST_F(SettingsBoxes, AValueQuotedByASettingPropertyBoxHidesItsPassword) {
    const std::vector<std::u16string> boxes = BoxesFor("Scale=h:1,password=secret\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with(u"Setting property Scale=\"h:1,password=*****\" failed with message:"))
        << base::Utf16ToUtf8(boxes[0]);
}

}  // namespace
