// The boxes of "Connect" and "Load" hide the address text's password wherever
// it stands in them: in the server's echo of a refused AUTH, in an error a
// server quotes it in, in the client's own words.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Utf.h"
#include "browser/FailureText.h"
#include "listing/ListingWorld.h"
#include "loading/LoadingWorld.h"
#include "support/redis/RedisProcess.h"
#include "support/redis/ScriptedServer.h"

namespace {

using redis_test::Action;
using redis_test::ErrorText;
using redis_test::Request;
using redis_test::ScriptedServer;

constexpr char kPassword[] = "s3cret-pa55";
const std::u16string kPassword16 = base::Utf8ToUtf16(kPassword);

// A server that wants a password and has no AUTH to take it: it refuses the
// command by quoting its arguments back.
std::vector<std::string> RenamedAuth() { return {"--requirepass", kPassword, "--rename-command", "AUTH", ""}; }

constexpr char16_t kEchoMasked[] = u"ERR unknown command 'AUTH', with args beginning with: '*****'";

class ListingBox : public listing_test::ListingTest {
protected:
    std::u16string MessageOfConnect(const std::u16string& address) {
        PressConnect(address);
        RunUntil([&] { return !dialogs.shown.empty(); });
        return TheMessage();
    }
};

TEST_F(ListingBox, TheEchoOfARefusedAuthShowsTheReasonWithoutThePassword) {
    const redis_test::RedisProcess server(RenamedAuth());
    const std::u16string text = MessageOfConnect(listing_test::Loopback(server.Port()) + u",password=" + kPassword16);
    EXPECT_EQ(text.find(kPassword16), std::u16string::npos) << base::Utf16ToUtf8(text);
    EXPECT_NE(text.find(kEchoMasked), std::u16string::npos) << base::Utf16ToUtf8(text);
}

TEST_F(ListingBox, AnAuthRefusalQuotingThePasswordIsMasked) {
    ScriptedServer server([](const Request& request) -> std::optional<Action> {
        if (request.front() == "AUTH")
            return Action::Send(ErrorText(std::string("WRONGPASS '") + kPassword + "' is not " + kPassword + "!"));
        return std::nullopt;
    });
    const std::u16string text = MessageOfConnect(listing_test::Loopback(server.Port()) + u",password=" + kPassword16);
    EXPECT_EQ(text.find(kPassword16), std::u16string::npos) << base::Utf16ToUtf8(text);
    EXPECT_NE(text.find(u"(ServerReplyError) WRONGPASS '*****' is not *****!"), std::u16string::npos)
        << base::Utf16ToUtf8(text);
}

class LoadingBox : public loading_test::LoadingWorld {};

TEST_F(LoadingBox, TheEchoOfARefusedAuthShowsTheReasonWithoutThePassword) {
    const redis_test::RedisProcess server(RenamedAuth());
    AddKeyRow("k");
    SetAddress(server.Address() + ",password=" + kPassword);
    PressAndWait();
    const std::u16string text = OnlyMessage();
    EXPECT_EQ(text.find(kPassword16), std::u16string::npos) << base::Utf16ToUtf8(text);
    EXPECT_NE(text.find(kEchoMasked), std::u16string::npos) << base::Utf16ToUtf8(text);
}

struct EchoCase {
    const char* why;
    std::string password;
    std::string error;     // the server's error reply to GET
    std::u16string shown;  // the box
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.why; }

class LoadingEcho : public LoadingBox, public testing::WithParamInterface<EchoCase> {};

TEST_P(LoadingEcho, EveryOccurrenceOfThePasswordIsMasked) {
    const EchoCase& c = GetParam();
    ScriptedServer server([&](const Request& request) -> std::optional<Action> {
        if (request.front() == "GET") return Action::Send(ErrorText(c.error));
        return std::nullopt;
    });
    AddKeyRow("k");
    SetAddress("127.0.0.1:" + std::to_string(server.Port()) + ",password=" + c.password);
    PressAndWait();
    EXPECT_EQ(OnlyMessage(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingEcho,
                         testing::Values(EchoCase{"quoted twice, glued to other text", "hunter2",
                                                  "ERR no 'hunter2' here: xhunter2y",
                                                  u"ServerReplyError: ERR no '*****' here: x*****y"},
                                         // A password that is also a word: the mask takes it wherever it stands.
                                         EchoCase{"inside the client's own words too", "Reply", "ERR Reply refused",
                                                  u"Server*****Error: ERR ***** refused"},
                                         EchoCase{"cut short by the server", "a-rather-long-password-of-the-user",
                                                  "ERR args: 'a-rather-lo'", u"ServerReplyError: ERR args: '*****'"}));

TEST(WithoutSecrets, HidesThePasswordsAndTheTunnelsUserInfoOfTheAddress) {
    const std::u16string address = u"h:1,password=first,tunnel=http://bob:p%40ss@proxy:3128,password=second";
    EXPECT_EQ(browser::WithoutSecrets(u"first, second, bob:p%40ss, bob:p@ss; bob alone", address),
              u"*****, *****, *****, *****; bob alone");
}

}  // namespace
