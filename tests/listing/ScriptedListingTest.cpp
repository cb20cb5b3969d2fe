// "Connect" against the scripted server, for what a real server will not do
// on demand: sizes of every magnitude, error and odd replies, stalls, lost
// connections, and a second press while a listing waits.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/Utf.h"
#include "browser/FailureText.h"
#include "listing/ListingWorld.h"
#include "redis/LetterCase.h"
#include "settings/BackEnds.h"
#include "support/redis/ScriptedServer.h"

namespace listing_test {
namespace {

using browser::Form1;
using redis::AsciiUpperCase;
using redis_test::Action;
using redis_test::ArrayOf;
using redis_test::Bulk;
using redis_test::ErrorText;
using redis_test::Integer;
using redis_test::Request;
using redis_test::Script;
using redis_test::ScriptedServer;

const std::u16string kConnectionLeadIn = u"Error in server connection, check the exception message:\n ";

// The request is that command about that key.
bool Asks(const Request& request, const std::string& command, const std::string& key) {
    const std::string name = AsciiUpperCase(request[0]);
    if (name != command) return false;
    const std::size_t at = name == "MEMORY" ? 2 : 1;  // MEMORY USAGE key; PEXPIRETIME key
    return request.size() > at && request[at] == key;
}

// A server holding these keys, all on one SCAN page: each takes 100 bytes and
// has no expiry, unless the test's own answer says otherwise.
Script KeysServer(std::vector<std::string> keys, Script answer = {}) {
    return [keys = std::move(keys), answer = std::move(answer)](const Request& r) -> std::optional<Action> {
        if (answer) {
            if (auto action = answer(r)) return action;
        }
        const std::string command = AsciiUpperCase(r[0]);
        if (command == "SCAN") {
            std::vector<std::string> page;
            for (const std::string& key : keys) page.push_back(Bulk(key));
            return Action::Send(ArrayOf({Bulk("0"), ArrayOf(page)}));
        }
        if (command == "MEMORY") return Action::Send(Integer(100));
        if (command == "PEXPIRETIME") return Action::Send(Integer(-1));
        return std::nullopt;
    };
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
    std::vector<std::string> keys;
    for (int i = 1; i <= count; ++i) keys.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
    return keys;
}

std::vector<std::u16string> Texts(const std::vector<std::string>& keys) {
    std::vector<std::u16string> texts;
    for (const std::string& key : keys) texts.push_back(base::Utf8ToUtf16(key));
    return texts;
}

// The keys of the server, in MEMORY USAGE's order.
std::vector<std::string> SizesAskedFor(const ScriptedServer& server) {
    std::vector<std::string> keys;
    for (const Request& r : server.Requests("MEMORY")) keys.push_back(r.at(2));
    return keys;
}

class Scripted : public ListingTest {
protected:
    // Presses "Connect" for the server and runs until the listing has closed
    // its session (QUIT) or shown a message.
    void ConnectAndFinish(const ScriptedServer& server) {
        const std::size_t quits = server.Requests("QUIT").size();
        const std::size_t shown = dialogs.shown.size();
        PressConnect(Loopback(server.Port()));
        RunUntil([&] { return server.Requests("QUIT").size() > quits || dialogs.shown.size() > shown; });
    }
};

TEST_F(Scripted, SizesInBytesKilobytesAndMegabytesAndOtherRepliesAsTheirText) {
    const std::map<std::string, std::u16string> sizes = {
        {"0", u"0.00 B"},
        {"512", u"512.00 B"},
        {"1023", u"1023.00 B"},
        {"1024", u"1.00 KB"},
        {"1536", u"1.50 KB"},
        {"1152", u"1.13 KB"},
        {"1048576", u"1024.00 KB"},
        {"1048577", u"1.00 MB"},
        {"1179648", u"1.13 MB"},
        {"2147483648", u"2048.00 MB"},  // 2 GiB does not end the listing
        {"6442450944", u"6144.00 MB"},
        {"nil", u""},  // the key went away
        {"text", u"n/a"},
        {"big", u"123456789012345678901234567890"},
    };
    std::vector<std::string> keys;
    for (const auto& [key, size] : sizes) keys.push_back(key);
    ScriptedServer server(KeysServer(keys, [](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) != "MEMORY") return std::nullopt;
        const std::string& key = r.at(2);
        if (key == "nil") return Action::Send(redis_test::nilBulk);
        if (key == "text") return Action::Send(Bulk("n/a"));
        if (key == "big") return Action::Send("(123456789012345678901234567890\r\n");
        return Action::Send(Integer(std::stoll(key)));
    }));
    ConnectAndFinish(server);
    const auto keyTexts = Column(Form1::Key);
    const auto sizeTexts = Column(Form1::Size);
    ASSERT_EQ(keyTexts.size(), sizes.size());
    for (std::size_t row = 0; row < keyTexts.size(); ++row) {
        SCOPED_TRACE(base::Utf16ToUtf8(keyTexts[row]));
        EXPECT_EQ(sizeTexts[row], sizes.at(base::Utf16ToUtf8(keyTexts[row])));
        EXPECT_EQ(RowObjects()[row]->Size(), sizeTexts[row]);
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Scripted, SizesTakeTheCulturesDecimalSeparator) {
    UseCulture("de-DE");
    ScriptedServer server(KeysServer({"k"}, [](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "MEMORY") return Action::Send(Integer(1536));
        return std::nullopt;
    }));
    ConnectAndFinish(server);
    EXPECT_EQ(Column(Form1::Size), (std::vector<std::u16string>{u"1,50 KB"}));
}

// The tenth key's question is never answered: MEMORY USAGE and PEXPIRETIME
// are both awaited; either way the client gives up after 30 s.
class TimeOut : public Scripted, public testing::WithParamInterface<std::string> {};

TEST_P(TimeOut, AtTheTenthKeyLeavesTheNineRowsBeforeAndEnablesLoadAfterTheBox) {
    const std::vector<std::string> keys = Numbered("k", 12);
    ScriptedServer server(KeysServer(keys, [&](const Request& r) -> std::optional<Action> {
        if (Asks(r, GetParam(), "k10")) return Action::Stall();
        return std::nullopt;
    }));
    bool closedWhileShown = false;
    bool loadWhileShown = true;
    dialogs.onShow = [&](const fakes::ShownMessage&) {
        closedWhileShown = server.WaitForConnectionsEnded(1);
        loadWhileShown = panel->BtnLoadKey.Enabled();
    };
    ConnectAndFinish(server);
    EXPECT_EQ(TheMessage(), browser::kTimeoutText);
    EXPECT_EQ(Column(Form1::Key), Texts(Numbered("k", 9)));
    EXPECT_TRUE(closedWhileShown);                 // the session is closed before the box
    EXPECT_TRUE(server.Requests("QUIT").empty());  // a connection that timed out is not asked to quit
    EXPECT_FALSE(loadWhileShown);                  // and Load comes after the box
    EXPECT_TRUE(panel->BtnLoadKey.Enabled());
    EXPECT_EQ(SizesAskedFor(server), Numbered("k", 10));
}

INSTANTIATE_TEST_SUITE_P(Listing, TimeOut, testing::Values("MEMORY", "PEXPIRETIME"));

TEST_F(Scripted, AnErrorReplyAtTheFirstKeyShowsItsFullTextAndAddsNoRow) {
    struct Case {
        std::string command;
        std::string reply;
        std::u16string message;
    };
    const Case cases[] = {
        {"MEMORY", ErrorText("ERR unknown command 'MEMORY'"), u"ServerReplyError: ERR unknown command 'MEMORY'"},
        {"PEXPIRETIME", ErrorText("ERR unknown command 'PEXPIRETIME', with args beginning with: 'a' "),
         u"ServerReplyError: ERR unknown command 'PEXPIRETIME', with args beginning with: 'a' "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ScriptedServer server(KeysServer({"a", "b"}, [&](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) == c.command) return Action::Send(c.reply);
            return std::nullopt;
        }));
        bool quitWhileShown = false;
        dialogs.onShow = [&](const fakes::ShownMessage&) { quitWhileShown = server.WaitForRequests("QUIT", 1); };
        ConnectAndFinish(server);
        EXPECT_EQ(TheMessage(), c.message);
        EXPECT_TRUE(quitWhileShown);
        EXPECT_EQ(Table().RowCount(), 0u);
        EXPECT_FALSE(panel->BtnLoadKey.Enabled());
        EXPECT_EQ(SizesAskedFor(server), (std::vector<std::string>{"a"}));
    }
}

TEST_F(Scripted, AnExpiryReplyOfTheWrongFormIsAConnectionFailure) {
    ScriptedServer server(KeysServer({"a", "b", "c"}, [](const Request& r) -> std::optional<Action> {
        if (Asks(r, "PEXPIRETIME", "b")) return Action::Send("+OK\r\n");
        return std::nullopt;
    }));
    ConnectAndFinish(server);
    EXPECT_EQ(TheMessage(),
              kConnectionLeadIn + u"ServerConnectionError: Unexpected response to PEXPIRETIME b: SimpleString: OK");
    EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"a"}));
    EXPECT_TRUE(panel->BtnLoadKey.Enabled());
    EXPECT_TRUE(server.WaitForRequests("QUIT", 1));
}

TEST_F(Scripted, AConnectionLostMidListingKeepsTheRowsBefore) {
    for (const std::string command : {"MEMORY", "PEXPIRETIME"}) {
        SCOPED_TRACE(command);
        ScriptedServer server(KeysServer({"a", "b", "c", "d"}, [&](const Request& r) -> std::optional<Action> {
            if (Asks(r, command, "c")) return Action::Drop();
            return std::nullopt;
        }));
        ConnectAndFinish(server);
        const std::u16string text = TheMessage();
        const std::u16string lost =
            u"ServerConnectionError: The connection to " + Loopback(server.Port()) + u" was lost";
        EXPECT_EQ(text.substr(0, kConnectionLeadIn.size() + lost.size()), kConnectionLeadIn + lost)
            << base::Utf16ToUtf8(text);
        EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"a", u"b"}));
        EXPECT_TRUE(panel->BtnLoadKey.Enabled());
    }
}

// Holds one answer of the server back until the test lets it go.
class Gate {
public:
    void Wait() {
        reached_ = true;
        opened_.wait();
    }
    bool Reached() const { return reached_; }
    void Open() {
        if (!open_) promise_.set_value();
        open_ = true;
    }
    ~Gate() { Open(); }

private:
    std::promise<void> promise_;
    std::shared_future<void> opened_ = promise_.get_future().share();
    std::atomic<bool> reached_ = false;
    bool open_ = false;
};

TEST_F(Scripted, ASecondPressSupersedesTheListingThatWaits) {
    struct Case {
        const char* waitingFor;
        std::string command;  // the first server's answer that comes only after the second press
        std::string key;
        std::vector<std::string> sizesAsked;
    };
    const Case cases[] = {
        {"the session", "INFO", "server", {}},  // the handshake's last question
        {"an expiry time", "PEXPIRETIME", "a03", {"a01", "a02", "a03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitingFor);
        ScriptedServer second(KeysServer({"b1", "b2", "b3"}));
        Gate gate;
        ScriptedServer first(KeysServer(Numbered("a", 5), [&](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) == c.command && r.size() > 1 && r[1] == c.key) gate.Wait();
            return std::nullopt;
        }));
        PressConnect(Loopback(first.Port()));
        RunUntil([&] { return gate.Reached(); });
        PressConnect(Loopback(second.Port()));
        gate.Open();
        RunUntil([&] { return first.Requests("QUIT").size() == 1 && second.Requests("QUIT").size() == 1; });
        ui.Queue().RunPending();

        // Only the newest listing is in the table, each of its keys once.
        EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"b1", u"b2", u"b3"}));
        for (const auto& object : RowObjects()) EXPECT_EQ(object->Key().value_or(u"").substr(0, 1), u"b");
        // The first asked nothing more once it resumed, closed its session and said nothing.
        EXPECT_EQ(SizesAskedFor(first), c.sizesAsked);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(panel->BtnLoadKey.Enabled());
    }
}

}  // namespace
}  // namespace listing_test

namespace listing_test {
namespace {

// A SCAN reply: the next cursor and a page of keys.
std::string Page(const std::string& cursor, const std::vector<std::string>& keys) {
    std::vector<std::string> encoded;
    for (const std::string& key : keys) encoded.push_back(Bulk(key));
    return ArrayOf({Bulk(cursor), ArrayOf(encoded)});
}

// The requests from the first SCAN on.
std::vector<Request> FromTheEnumeration(const ScriptedServer& server) {
    std::vector<Request> requests = server.Requests();
    const auto scan =
        std::find_if(requests.begin(), requests.end(), [](const Request& r) { return AsciiUpperCase(r[0]) == "SCAN"; });
    return std::vector<Request>(scan, requests.end());
}

TEST_F(Scripted, TheServerReceivesThePagesThenTwoRequestsPerKeyEachAfterThePreviousAnswer) {
    const std::map<std::string, std::string> pages = {{"0", Page("7", {"b", "a"})}, {"7", Page("0", {"c"})}};
    ScriptedServer server(KeysServer({}, [&](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "SCAN") return Action::Send(pages.at(r.at(1)));
        return std::nullopt;
    }));
    PressConnect(Loopback(server.Port()));
    RunUntil([&] { return server.WaitForConnectionsEnded(1, std::chrono::milliseconds(0)); });
    EXPECT_EQ(FromTheEnumeration(server), (std::vector<Request>{
                                              {"SCAN", "0", "COUNT", "250"},
                                              {"SCAN", "7", "COUNT", "250"},
                                              {"MEMORY", "USAGE", "a"},
                                              {"PEXPIRETIME", "a"},
                                              {"MEMORY", "USAGE", "b"},
                                              {"PEXPIRETIME", "b"},
                                              {"MEMORY", "USAGE", "c"},
                                              {"PEXPIRETIME", "c"},
                                              {"QUIT"},
                                          }));
    // Nothing of the listing was batched or pipelined: each request came after
    // the answer before it (the handshake sends its INFO and PING together).
    EXPECT_EQ(server.RequestsAhead(), std::vector<Request>{Request{"PING"}});
    EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// The first server answers every SCAN with the same page and a next cursor:
// its scan never ends.
Script EndlessScan(std::string page) {
    return [page = std::move(page)](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "SCAN") return Action::Send(page);
        return std::nullopt;
    };
}

TEST_F(Scripted, AScanThatNeverEndsStopsAtTheListingsBoundWithItsOwnMessage) {
    // Four keys of 4 MiB a page: the bound is reached in a few dozen pages.
    const std::string big(4u << 20, 'k');
    ScriptedServer server(EndlessScan(Page("1", {big + "1", big + "2", big + "3", big + "4"})));
    ConnectAndFinish(server);
    const std::u16string text = TheMessage();
    EXPECT_TRUE(text.starts_with(u"ListingLimitError: The server sent more keys than one listing can hold (512 MiB, "))
        << base::Utf16ToUtf8(text);
    EXPECT_EQ(Table().RowCount(), 0u);  // rows come only after the whole enumeration
    EXPECT_FALSE(panel->BtnLoadKey.Enabled());
    EXPECT_TRUE(server.WaitForRequests("QUIT", 1));
    // The bound, not the server, ended the scan: 512 MiB of 16 MiB pages.
    EXPECT_EQ(server.Requests("SCAN").size(), 33u);
    EXPECT_TRUE(server.Requests("MEMORY").empty());
}

TEST_F(Scripted, ANewPressEndsAScanThatNeverEnds) {
    ScriptedServer endless(EndlessScan(Page("1", {"x", "y"})));
    ScriptedServer second(KeysServer({"b1"}));
    PressConnect(Loopback(endless.Port()));
    RunUntil([&] { return endless.Requests("SCAN").size() >= 5; });
    // Every page the run has taken was asked for by then; this thread takes no
    // more until the press.
    const std::size_t scansBeforePress = endless.Requests("SCAN").size();
    PressConnect(Loopback(second.Port()));
    RunUntil([&] {
        return endless.WaitForConnectionsEnded(1, std::chrono::milliseconds(0)) &&
               second.WaitForConnectionsEnded(1, std::chrono::milliseconds(0));
    });
    ui.Queue().RunPending();
    const std::size_t scans = endless.Requests("SCAN").size();
    EXPECT_EQ(endless.Requests("QUIT").size(), 1u);
    EXPECT_EQ(endless.Requests().back(), Request{"QUIT"});  // the superseded run asked nothing after it resumed
    // At most the page on its way at the press and the one asked for when it came in.
    EXPECT_LE(scans, scansBeforePress + 2);
    EXPECT_EQ(Column(Form1::Key), (std::vector<std::u16string>{u"b1"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Scripted, APageElementThatIsNotABulkStringIsAProtocolFailure) {
    struct Case {
        const char* name;
        std::string element;
        std::u16string described;
    };
    const Case cases[] = {
        {"integer", Integer(5), u"Integer: 5"},
        {"error", ErrorText("ERR not a key"), u"Error: ERR not a key"},
        {"nested array", ArrayOf({Bulk("a")}), u"Array: 1 element"},
        {"nil", redis_test::nilBulk, u"Nil"},
        {"simple string", "+k\r\n", u"SimpleString: k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(KeysServer({}, [&](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) == "SCAN")
                return Action::Send(ArrayOf({Bulk("0"), ArrayOf({Bulk("a"), c.element})}));
            return std::nullopt;
        }));
        ConnectAndFinish(server);
        EXPECT_EQ(TheMessage(), kConnectionLeadIn +
                                    u"ProtocolError: Protocol error: element 2 of the keys in reply to SCAN 0 COUNT "
                                    u"250 is not a key but " +
                                    c.described);
        EXPECT_EQ(Table().RowCount(), 0u);
        EXPECT_TRUE(server.Requests("MEMORY").empty());
    }
}

TEST_F(Scripted, ARunThatOutlivesThePanelClosesItsSessionAndTouchesNothing) {
    struct Case {
        const char* waitingFor;
        std::string command;
        std::string argument;  // the gated request's first argument
    };
    const Case cases[] = {
        {"the session", "INFO", "server"},
        {"a page of a scan that never ends", "SCAN", "1"},
        {"a size", "MEMORY", "USAGE"},
        {"an expiry time", "PEXPIRETIME", "a02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitingFor);
        panel = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
        Gate gate;
        std::atomic<int> gated = 0;
        ScriptedServer server(KeysServer(Numbered("a", 3), [&](const Request& r) -> std::optional<Action> {
            const std::string command = AsciiUpperCase(r[0]);
            if (command == "SCAN" && c.command == "SCAN") {
                if (r[1] == c.argument && gated++ == 2) gate.Wait();
                return Action::Send(Page("1", {"x"}));
            }
            if (command == c.command && r.size() > 1 && r[1] == c.argument && gated++ == 0) gate.Wait();
            return std::nullopt;
        }));
        PressConnect(Loopback(server.Port()));
        RunUntil([&] { return gate.Reached(); });
        const std::size_t asked = server.Requests().size();
        panel.reset();
        gate.Open();
        RunUntil([&] { return server.WaitForConnectionsEnded(1, std::chrono::milliseconds(0)); });
        ui.Queue().RunPending();
        // Nothing more was asked (but the one page that a scan keeps ahead,
        // which went as the gated page came in): the disposal ends the session
        // where it stands, opening or open, without QUIT.
        std::vector<Request> after = server.Requests();
        after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(asked));
        if (c.command == "SCAN" && !after.empty() && after.front()[0] == "SCAN") after.erase(after.begin());
        // The handshake went in one batch: its PING was sent with the INFO held up.
        const std::vector<Request> expected =
            c.command == "INFO" ? std::vector<Request>{Request{"PING"}} : std::vector<Request>{};
        EXPECT_EQ(after, expected);
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

TEST_F(Scripted, AnOrderUnderWayWhenThePanelGoesMakesNoSortKeyAfterwardsAndAsksNothing) {
    Gate gate;
    std::atomic<int> sortKeys = 0;
    UseCulture(std::make_unique<WatchedCulture>(settings_test::CultureNamed("en-US"), [&](std::u16string_view) {
        if (sortKeys++ == 0) gate.Wait();
    }));
    panel = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
    ScriptedServer server(KeysServer(Numbered("a", 50)));
    PressConnect(Loopback(server.Port()));
    RunUntil([&] { return gate.Reached(); });
    // The disposal waits for the order's thread, held in its first sort key
    // until a moment later.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.Open();
    });
    panel.reset();
    opener.join();
    RunUntil([&] { return server.WaitForConnectionsEnded(1, std::chrono::milliseconds(0)); });
    ui.Queue().RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sortKeys, 1);
    EXPECT_TRUE(server.Requests("MEMORY").empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace listing_test
