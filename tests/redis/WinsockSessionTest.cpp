// The session as the DLL builds it, on Winsock, against the redis-server that
// tests/support/with-redis starts beside this test (Wine cannot start it).
#include <gtest/gtest.h>
#include <winsock2.h>

#include <afunix.h>
#include <algorithm>
#include <cstdlib>

#include "platform/Service.h"
#include "redis/FailureOf.h"
#include "redis/ServerSession.h"
#include "win32/WinsockTransport.h"

namespace redis {
namespace {

using redis_test::FailureOf;

std::string Address() {
    const char* port = std::getenv("CORVANE_REDIS_PORT");
    return port == nullptr ? std::string() : "127.0.0.1:" + std::string(port);
}

class WinsockSession : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Address().empty()) << "CORVANE_REDIS_PORT is not set: run the test through with-redis";
    }
    std::shared_ptr<ServerSession> Open(const std::string& options = {}) {
        return OpenServerSession(Address() + options, InlineExecutor()).Get();
    }
    win32::WinsockTransportFactory transports_;
    platform::ScopedService<TransportFactory> installed_{transports_};
};

TEST_F(WinsockSession, OpensEnumeratesReadsExpiryAndValuesAndCloses) {
    const std::string binary("a\0\xff\r\n", 5);
    {
        // Seeded through the client's own free-form command.
        auto seeding = Open();
        auto server = seeding->SelectServer(Address());
        server.Execute("FLUSHALL", {});
        for (int i = 0; i < 600; ++i) server.Execute("SET", {"key:" + std::to_string(i), "value " + std::to_string(i)});
        server.Execute("SET", {"binary", binary});
        server.Execute("PEXPIREAT", {"key:7", "4102444800123"});
        seeding->Close();
    }

    auto session = Open();
    auto server = session->SelectServer(Address());
    std::vector<Bytes> keys;
    auto sequence = server.Keys(session->DefaultDatabase().Number(), 250);
    while (const auto page = sequence.NextPage().Get())
        for (const std::string_view key : *page) keys.emplace_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys.size(), 601u);
    EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), "binary"));
    EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), "key:599"));

    const Reply size = server.Execute("MEMORY", {"USAGE", "key:1"});
    EXPECT_TRUE(size.IsInteger());
    EXPECT_TRUE(server.Execute("MEMORY", {"USAGE", "missing"}).IsNil());

    auto db = session->DefaultDatabase();
    EXPECT_EQ(db.KeyExpireTimeAsync("key:7").Get(), UtcMilliseconds(std::chrono::milliseconds(4102444800123)));
    EXPECT_EQ(db.KeyExpireTimeAsync("key:8").Get(), std::nullopt);
    EXPECT_EQ(db.StringGetAsync("key:8").Get(), "value 8");
    EXPECT_EQ(db.StringGetAsync("binary").Get(), binary);
    EXPECT_EQ(db.StringGetAsync("missing").Get(), std::nullopt);

    session->Close();
    EXPECT_EQ(FailureOf([&] { db.StringGetAsync("key:8"); }),
              "ServerConnectionError: The session is closed; GET was not sent");
}

TEST_F(WinsockSession, SpeaksResp3InAnotherDatabase) {
    {
        auto seeding = Open(",defaultDatabase=4");
        seeding->SelectServer(Address()).Execute("SET", {"in-four", "4"});
    }
    auto session = Open(",protocol=3,defaultDatabase=4");
    EXPECT_EQ(session->DefaultDatabase().StringGetAsync("in-four").Get(), "4");
    EXPECT_EQ(Open()->DefaultDatabase().StringGetAsync("in-four").Get(), std::nullopt);
}

TEST_F(WinsockSession, NothingListeningFailsWithTheConnectMessage) {
    const std::string failure =
        FailureOf([] { OpenServerSession("127.0.0.1:1,connectRetry=1", InlineExecutor()).Get(); });
    const std::string start =
        "ServerConnectionError: It was not possible to connect to the redis server(s). "
        "Connecting is not possible right now; with abortConnect=false the client would go "
        "on retrying until it can connect. 127.0.0.1:1: ";
    EXPECT_EQ(failure.substr(0, start.size()), start);
    EXPECT_GT(failure.size(), start.size());  // the system's reason follows
}

// Windows has had Unix-domain sockets since 2018; Wine 8 has none.
bool SystemHasUnixSockets() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    const SOCKET probe = ::WSASocketW(AF_UNIX, SOCK_STREAM, 0, nullptr, 0, 0);
    const bool available = probe != INVALID_SOCKET;
    if (available) ::closesocket(probe);
    ::WSACleanup();
    return available;
}

TEST_F(WinsockSession, LocalSocketEndpointsFailClearlyWhereTheSystemHasNone) {
    if (SystemHasUnixSockets()) GTEST_SKIP() << "this system has Unix-domain sockets";
    const std::string endpoint = "!C:\\ProgramData\\redis.sock";
    EXPECT_EQ(FailureOf([&] { OpenServerSession(endpoint + ",connectRetry=1", InlineExecutor()).Get(); }),
              "ServerConnectionError: It was not possible to connect to the redis server(s). Connecting is not "
              "possible right now; with abortConnect=false the client would go on retrying until it can connect. " +
                  endpoint + ": Unix-domain sockets are not available on this system");
}

}  // namespace
}  // namespace redis
