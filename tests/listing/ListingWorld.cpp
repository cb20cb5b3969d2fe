#include "listing/ListingWorld.h"

#include <chrono>

#include "base/Utf.h"
#include "settings/BackEnds.h"

namespace listing_test {

ListingTest::ListingTest() {
    AddShowDialogToMenu();
    UseCulture("en-US");
    panel = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
}

ListingTest::~ListingTest() { panel.reset(); }

void ListingTest::UseCulture(std::string_view localeName) { UseCulture(settings_test::CultureNamed(localeName)); }

void ListingTest::UseCulture(std::unique_ptr<platform::Culture> replacement) {
    cultureService.reset();
    culture = std::move(replacement);
    cultureService.emplace(*culture);
}

void ListingTest::PressConnect(const std::u16string& address) {
    panel->TxtRedisServer.SetText(address);
    ui.Click(panel->BtnConnect);
}

void ListingTest::RunUntil(const std::function<bool()>& done) {
    // The client gives up on any request after 30 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the listing did not get there in time";
            return;
        }
        ui.Queue().WaitAndRunOne(std::chrono::milliseconds(20));
    }
}

std::vector<std::u16string> ListingTest::Column(std::size_t column) {
    std::vector<std::u16string> texts;
    for (std::size_t row = 0; row < Table().RowCount(); ++row) texts.push_back(Table().DisplayText(row, column));
    return texts;
}

std::vector<std::shared_ptr<const browser::RedisKey>> ListingTest::RowObjects() {
    std::vector<std::shared_ptr<const browser::RedisKey>> objects;
    for (std::size_t row = 0; row < Table().RowCount(); ++row) {
        const toolkit::CellValue value = Table().Value(row, browser::Form1::Obj);
        const auto* cell = std::get_if<toolkit::CellObject>(&value);
        objects.push_back(cell != nullptr ? cell->As<browser::RedisKey>() : nullptr);
    }
    return objects;
}

std::u16string ListingTest::TheMessage() {
    const std::size_t shown = dialogs.shown.size() - messagesSeen_;
    messagesSeen_ = dialogs.shown.size();
    if (shown != 1) {
        ADD_FAILURE() << shown << " message boxes instead of one";
        return shown == 0 ? u"(no box)" : dialogs.shown.back().text;
    }
    const fakes::ShownMessage& box = dialogs.shown.back();
    EXPECT_EQ(box.caption, u"Corvane");
    EXPECT_EQ(box.icon, platform::MessageIcon::None);
    EXPECT_EQ(box.owner, platform::MessageOwner::ActiveWindow);
    return box.text;
}

std::u16string Loopback(int port) { return u"127.0.0.1:" + base::Widen(std::to_string(port)); }

}  // namespace listing_test
