// "Connect" against a private redis-server: what the table shows, the order
// of the keys, their sizes and expiry times, and the address texts that end
// a listing before it starts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "browser/SizeText.h"
#include "fakes/FakeCulture.h"
#include "listing/ListingWorld.h"
#include "settings/BackEnds.h"
#include "support/redis/RedisProcess.h"
#include "toolkit/FireAndForget.h"

namespace listing_test {
namespace {

using browser::Form1;
using namespace std::chrono_literals;

class RealServer : public ListingTest {
protected:
    // How often the server has run a command ("quit", "memory|usage"), by its statistics.
    std::size_t Calls(const std::string& command) const {
        const std::string stats = server.Command({"INFO", "commandstats"}).Text();
        const std::string field = "cmdstat_" + command + ":calls=";
        const std::size_t at = stats.find(field);
        return at == std::string::npos ? 0 : std::stoul(stats.substr(at + field.size()));
    }
    // A run is over once its session has been closed: nothing follows QUIT but
    // the message and the Load step, with no wait in between.
    void ConnectAndFinish(const std::u16string& address) {
        const std::size_t quits = Calls("quit");
        PressConnect(address);
        RunUntil([&] { return Calls("quit") > quits; });
    }
    std::u16string Address() const { return Loopback(server.Port()); }
    std::u16string SizeOnTheServer(const std::string& key) const {
        return browser::ByteSizeText(server.Command({"MEMORY", "USAGE", key}).Integer(), culture->Numbers());
    }

    redis_test::RedisProcess server;
};

TEST_F(RealServer, ListsTheKeysInTheCulturesOrderWithTheirSizesAndSelectsTheFirst) {
    for (const char* key : {"b", "a", "B", ""}) server.Command({"SET", key, std::string("value of ") + key});
    ConnectAndFinish(Address());
    // Two questions per listed key and none for the dropped one.
    EXPECT_EQ(Calls("memory|usage"), 3u);
    EXPECT_EQ(Calls("pexpiretime"), 3u);

    // en-US: not the order of the character codes (B, a, b); the empty name is dropped.
    EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"a", u"b", u"B"}));
    EXPECT_EQ(Column(Form1::Size),
              (std::vector<std::u16string>{SizeOnTheServer("a"), SizeOnTheServer("b"), SizeOnTheServer("B")}));
    EXPECT_EQ(Column(Form1::Expiry), (std::vector<std::u16string>{u"", u"", u""}));
    const auto objects = RowObjects();
    ASSERT_EQ(objects.size(), 3u);
    for (std::size_t row = 0; row < objects.size(); ++row) {
        ASSERT_NE(objects[row], nullptr);
        EXPECT_EQ(objects[row]->Key(), Table().DisplayText(row, Form1::Key));
        EXPECT_EQ(objects[row]->Size(), Table().DisplayText(row, Form1::Size));
        EXPECT_EQ(objects[row]->Expiry(), std::nullopt);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(Table().Value(row, Form1::Expiry)));
    }
    EXPECT_EQ(Table().CurrentCell(), (toolkit::CellRef{0, Form1::Key}));
    EXPECT_EQ(Table().SelectedCells(), (std::vector<toolkit::CellRef>{{0, Form1::Key}}));
    EXPECT_TRUE(panel->BtnLoadKey.Enabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RealServer, EveryPageOfTheEnumerationIsListedOnce) {
    std::vector<std::vector<std::string>> sets;
    std::vector<std::u16string> expected;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "key:%03d", i);
        sets.push_back({"SET", name, "v"});
        expected.push_back(base::Widen(name));
    }
    server.Pipeline(sets);
    ConnectAndFinish(Address());
    EXPECT_EQ(Column(Form1::Key), expected);
    EXPECT_GE(Calls("scan"), 3u);  // 250 keys a page at most
}

TEST_F(RealServer, ExpiryTimesAreTheServersInstantsShownInUtc) {
    UseCulture(std::make_unique<fakes::FakeCulture>());
    server.Pipeline({
        {"SET", "precise", "v", "PXAT", "1893499199123"},   // 2030-01-01 11:59:59.123 UTC
        {"SET", "midnight", "v", "PXAT", "1893456000000"},  // 2030-01-01 00:00:00.000 UTC
        {"SET", "eve", "v", "PXAT", "1893452400000"},       // 2029-12-31 23:00:00.000 UTC
        {"SET", "lasting", "v"},
    });
    ConnectAndFinish(Address());
    EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"eve", u"lasting", u"midnight", u"precise"}));
    EXPECT_EQ(Column(Form1::Expiry),
              (std::vector<std::u16string>{u"12/31/2029 11:00 PM", u"", u"1/1/2030", u"1/1/2030 11:59 AM"}));
    const std::vector<std::optional<browser::RedisKey::UtcMilliseconds>> instants = {
        browser::RedisKey::UtcMilliseconds(1893452400000ms), std::nullopt,
        browser::RedisKey::UtcMilliseconds(1893456000000ms), browser::RedisKey::UtcMilliseconds(1893499199123ms)};
    const auto objects = RowObjects();
    ASSERT_EQ(objects.size(), instants.size());
    for (std::size_t row = 0; row < instants.size(); ++row) {
        EXPECT_EQ(objects[row]->Expiry(), instants[row]);
        const toolkit::CellValue value = Table().Value(row, Form1::Expiry);
        const auto* instant = std::get_if<toolkit::UtcInstant>(&value);
        EXPECT_EQ(instant != nullptr ? std::optional(*instant) : std::nullopt, instants[row]);
    }
    // The cells hold instants, not texts: they sort by time (as text 1/1/2030 would come before 12/31/2029).
    ui.ClickHeader(panel->dataGridView1, Form1::Expiry);
    EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"lasting", u"eve", u"midnight", u"precise"}));
}

TEST_F(RealServer, AKeyThatVanishesAfterTheEnumerationHasNeitherSizeNorExpiration) {
    server.Pipeline({{"SET", "a", "v"}, {"SET", "z", "v", "PX", "3600000"}});
    // The keys are ordered once every page is in and before the first is asked about.
    UseCulture(std::make_unique<WatchedCulture>(settings_test::CultureNamed("en-US"), [this](std::u16string_view text) {
        if (text == u"z") server.Command({"DEL", "z"});
    }));
    ConnectAndFinish(Address());
    EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"a", u"z"}));
    EXPECT_EQ(Column(Form1::Size), (std::vector<std::u16string>{SizeOnTheServer("a"), u""}));
    EXPECT_EQ(Column(Form1::Expiry), (std::vector<std::u16string>{u"", u""}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RealServer, AnEmptyDatabaseLeavesAnEmptyTableAndLoadAsItWas) {
    ConnectAndFinish(Address());
    EXPECT_EQ(Table().RowCount(), 0u);
    EXPECT_FALSE(panel->BtnLoadKey.Enabled());

    server.Command({"SET", "k", "v"});
    ConnectAndFinish(Address());
    ASSERT_EQ(Table().RowCount(), 1u);
    ASSERT_TRUE(panel->BtnLoadKey.Enabled());
    server.Command({"FLUSHALL"});
    ConnectAndFinish(Address());
    EXPECT_EQ(Table().RowCount(), 0u);
    EXPECT_TRUE(panel->BtnLoadKey.Enabled());  // never disabled by a listing
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RealServer, TextsThatDoNotNameOneServerFailOnceTheSessionIsOpen) {
    server.Command({"SET", "k", "v"});
    // The second endpoint has no server: the session opens on the first alone.
    const std::string servers =
        "127.0.0.1:" + std::to_string(server.Port()) + ",127.0.0.1:" + std::to_string(ClosedPort());
    struct Case {
        std::string address;
        std::string message;
    };
    const Case cases[] = {
        {servers + ",name=corvane",
         "ConfigurationError: The specified host and port could not be parsed: " + servers + ",name=corvane"},
        // An empty password is no password (the session sends none), so there is nothing to mask.
        {servers + ",password=",
         "ConfigurationError: The specified host and port could not be parsed: " + servers + ",password="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::size_t quitsWhileShown = 0;
        const std::size_t quitsBefore = Calls("quit");
        const std::size_t shownBefore = dialogs.shown.size();
        dialogs.onShow = [&](const fakes::ShownMessage&) { quitsWhileShown = Calls("quit"); };
        PressConnect(base::Utf8ToUtf16(c.address));
        RunUntil([&] { return dialogs.shown.size() > shownBefore; });
        EXPECT_EQ(TheMessage(), base::Utf8ToUtf16(c.message));
        EXPECT_EQ(quitsWhileShown, quitsBefore + 1);  // closed before the box
        EXPECT_EQ(Table().RowCount(), 0u);
        EXPECT_FALSE(panel->BtnLoadKey.Enabled());
    }
}

TEST_F(RealServer, TheBoxIsReadAgainOnceTheSessionIsOpen) {
    server.Command({"SET", "k", "v"});
    const std::size_t quits = Calls("quit");
    PressConnect(Address());
    ASSERT_TRUE(dialogs.shown.empty());
    // While the session opens the user takes the port away: the session
    // connected to it, the selection finds no server without one.
    panel->TxtRedisServer.SetText(u"127.0.0.1");
    RunUntil([&] { return !dialogs.shown.empty(); });
    EXPECT_EQ(TheMessage(), u"ConfigurationError: The specified endpoint is not defined");
    EXPECT_EQ(Calls("quit"), quits + 1);
    EXPECT_EQ(Table().RowCount(), 0u);
}

TEST_F(RealServer, AnEmptyBoxAsksForAnAddressAndABlankOneIsTheClientsToRefuse) {
    server.Command({"SET", "k", "v"});
    ConnectAndFinish(Address());
    ASSERT_EQ(Table().RowCount(), 1u);
    const std::string connections = server.Command({"INFO", "stats"}).Text();

    struct Case {
        std::u16string address;
        std::u16string message;
    };
    const Case cases[] = {
        {u"", u"Set the server address"},
        {u"   ", u"ConfigurationError: is empty"},  // blanks are characters: past the first test
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::Utf16ToUtf8(c.address));
        PressConnect(c.address);  // ends without waiting for anything
        EXPECT_EQ(TheMessage(), c.message);
        EXPECT_EQ(Table().RowCount(), 0u);         // cleared first
        EXPECT_TRUE(panel->BtnLoadKey.Enabled());  // as it was
        EXPECT_EQ(ui.Queue().Pending(), 0u);
    }
    const std::string total = "total_connections_received:";
    const auto received = [&](const std::string& stats) {
        return std::stoul(stats.substr(stats.find(total) + total.size()));
    };
    // One more for the INFO below: none for the two presses.
    EXPECT_EQ(received(server.Command({"INFO", "stats"}).Text()), received(connections) + 1);
}

TEST_F(RealServer, NoServerListeningIsAConnectionFailure) {
    const std::u16string address = Loopback(ClosedPort());
    PressConnect(address);
    RunUntil([&] { return !dialogs.shown.empty(); });
    const std::u16string lead = u"Error in server connection, check the exception message:\n ServerConnectionError: ";
    const std::u16string text = TheMessage();
    EXPECT_EQ(text.substr(0, lead.size()), lead);
    EXPECT_NE(text.find(u"It was not possible to connect to the redis server(s)."), std::u16string::npos);
    EXPECT_NE(text.find(address + u": Connection refused"), std::u16string::npos) << base::Utf16ToUtf8(text);
    EXPECT_EQ(Table().RowCount(), 0u);
    EXPECT_FALSE(panel->BtnLoadKey.Enabled());
}

std::vector<std::string> escaped;  // what reached the handlers' reporter

void RecordFailure(const std::exception_ptr& failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        escaped.push_back(e.what());
    }
}

TEST_F(RealServer, AFailureOutsideTheHandlersStaysInThePanel) {
    struct Reporting {
        toolkit::HandlerFailureReporter previous = toolkit::SetHandlerFailureReporter(&RecordFailure);
        ~Reporting() { toolkit::SetHandlerFailureReporter(previous); }
    } reporting;
    dialogs.onShow = [](const fakes::ShownMessage&) { throw std::runtime_error("the box cannot open"); };
    // The box of the empty address, and the box of a failed listing.
    EXPECT_NO_THROW(PressConnect(u""));
    EXPECT_NO_THROW(PressConnect(Address() + u"," + Loopback(ClosedPort())));
    RunUntil([&] { return escaped.size() == 2; });
    EXPECT_EQ(escaped, (std::vector<std::string>{"the box cannot open", "the box cannot open"}));
    EXPECT_EQ(Calls("quit"), 1u);
}

}  // namespace
}  // namespace listing_test
