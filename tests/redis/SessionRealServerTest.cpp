// Sessions against a real redis-server started for the suite.
#include <gtest/gtest.h>

#include <algorithm>

#include "redis/SessionTesting.h"
#include "support/redis/Loopback.h"
#include "support/redis/RedisProcess.h"

namespace redis {
namespace {

using namespace std::chrono_literals;
using redis_test::ClosedPort;
using redis_test::FailureOf;
using redis_test::HasIpv6Loopback;
using redis_test::OpenSession;
using redis_test::RedisProcess;

// How often the server has run a command, from INFO commandstats.
long long Calls(const RedisProcess& server, const std::string& command, const std::string& password = {}) {
    const std::string stats = server.Command({"INFO", "commandstats"}, password).Text();
    const std::string key = "cmdstat_" + command + ":calls=";
    const auto at = stats.find(key);
    return at == std::string::npos ? 0 : std::stoll(stats.substr(at + key.size()));
}

std::vector<Bytes> AllKeys(Server server, int database) {
    auto sequence = server.Keys(database, 250);
    return redis_test::AllKeys(sequence);
}

class RealServerSession : public redis_test::SessionTest {
protected:
    static void SetUpTestSuite() { server_ = new RedisProcess(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { server_->Command({"FLUSHALL"}); }
    static std::string Port() { return std::to_string(server_->Port()); }

    static RedisProcess* server_;
};
RedisProcess* RealServerSession::server_ = nullptr;

TEST_F(RealServerSession, AddressTextsOpenAndSelectTheirServer) {
    server_->Command({"SET", "greeting", "hello"});
    struct Case {
        std::string text;
        std::string selection;  // the failure of SelectServer with the same text; "(none)" when it works
    };
    std::vector<Case> cases = {
        {"127.0.0.1:" + Port(), "(none)"},
        {"localhost:" + Port(), "(none)"},
        {"localhost:" + Port() + " ", "(none)"},
        {" localhost:" + Port(), "(none)"},
        {"localhost:" + Port() + ",abortConnect=false,connectTimeout=4000,name=corvane", "(none)"},
        {"127.0.0.1:" + Port() + ",localhost:" + Port(),
         "ConfigurationError: The specified host and port could not be parsed: 127.0.0.1:" + Port() +
             ",localhost:" + Port()},
    };
    if (HasIpv6Loopback()) cases.push_back({"[::1]:" + Port(), "(none)"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto session = OpenSession(c.text);
        EXPECT_EQ(FailureOf([&] {
                      auto server = session->SelectServer(c.text);
                      EXPECT_EQ(server.Execute("GET", {"greeting"}).Text(), "hello");
                  }),
                  c.selection);
        EXPECT_EQ(session->DefaultDatabase().StringGetAsync("greeting").Get(), "hello");
        session->Close();
    }
}

TEST_F(RealServerSession, SelectionFillsInTheDefaultPortAsTheSessionDoes) {
    // The second endpoint gets 6379; the session opens on the first.
    auto session = OpenSession("localhost:" + Port() + ",localhost");
    EXPECT_EQ(session->SelectServer("localhost").EndPoint().port, 6379);
    EXPECT_EQ(session->SelectServer("LOCALHOST:6379,name=x").EndPoint().port, 6379);
    EXPECT_EQ(session->SelectServer("localhost:" + Port()).EndPoint().port, server_->Port());
    EXPECT_EQ(FailureOf([&] { session->SelectServer("localhost,ssl=true"); }),  // 6380 with TLS
              "ConfigurationError: The specified endpoint is not defined");
    EXPECT_EQ(FailureOf([&] { session->SelectServer("127.0.0.1:70000"); }),
              "ConfigurationError: Specified argument was out of the range of valid values. (Parameter 'port')");
    EXPECT_EQ(FailureOf([&] { session->SelectServer("password=x"); }),
              "ConfigurationError: The specified host and port could not be parsed: password=*****");
    EXPECT_EQ(FailureOf([&] { session->SelectServer("  "); }),
              "ConfigurationError: The specified host and port could not be parsed:   ");

    auto failed = OpenServerSession("localhost,localhost:6379", InlineExecutor());  // no throw at the call
    EXPECT_EQ(FailureOf([&] { failed.Get(); }), "ConfigurationError: EndPoints must be unique");
}

TEST_F(RealServerSession, TextErrorsAreThrownAtTheCall) {
    EXPECT_THROW(OpenServerSession("   ", InlineExecutor()), ConfigurationError);
    EXPECT_EQ(FailureOf([] { OpenServerSession("abortConnect=true", InlineExecutor()); }),
              "ConfigurationError: No endpoints specified");
}

TEST_F(RealServerSession, NothingListeningFailsWithTheConnectMessage) {
    const std::string address = "127.0.0.1:" + std::to_string(ClosedPort());
    EXPECT_EQ(FailureOf([&] { OpenSession(address); }),
              "ServerConnectionError: It was not possible to connect to the redis server(s). Connecting is not "
              "possible right now; with abortConnect=false the client would go on retrying until it can connect. " +
                  address + ": Connection refused");
}

TEST_F(RealServerSession, EnumeratesManyKeysAcrossPages) {
    std::vector<std::vector<std::string>> sets;
    std::vector<Bytes> expected;
    for (int i = 0; i < 1000; ++i) {
        expected.push_back("key:" + std::to_string(i));
        sets.push_back({"SET", expected.back(), "v"});
    }
    server_->Pipeline(sets);
    const long long scansBefore = Calls(*server_, "scan");

    auto session = OpenSession("127.0.0.1:" + Port());
    auto keys = AllKeys(session->SelectServer("127.0.0.1:" + Port()), 0);
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_GE(Calls(*server_, "scan") - scansBefore, 4);  // pages of about 250
    EXPECT_EQ(Calls(*server_, "keys"), 0);
}

TEST_F(RealServerSession, ReadsExpiryTimesValuesAndSizes) {
    const std::string binary("a\0\xff\r\nb", 6);
    server_->Pipeline({{"SET", "plain", "v"},
                       {"SET", "binary", binary},
                       {"SET", "expiring", "v"},
                       {"PEXPIREAT", "expiring", "4102444800123"},
                       {"RPUSH", "list", "x"}});
    auto session = OpenSession("127.0.0.1:" + Port());
    auto db = session->DefaultDatabase();
    EXPECT_EQ(db.KeyExpireTimeAsync("expiring").Get(), UtcMilliseconds(std::chrono::milliseconds(4102444800123)));
    EXPECT_EQ(db.KeyExpireTimeAsync("plain").Get(), std::nullopt);
    EXPECT_EQ(db.KeyExpireTimeAsync("missing").Get(), std::nullopt);
    EXPECT_EQ(db.StringGetAsync("binary").Get(), binary);
    EXPECT_EQ(db.StringGetAsync("missing").Get(), std::nullopt);
    EXPECT_EQ(FailureOf([&] { db.StringGetAsync("list").Get(); }),
              "ServerReplyError: WRONGTYPE Operation against a key holding the wrong kind of value");
    EXPECT_EQ(FailureOf([&] { db.StringGetAsync(std::nullopt); }),
              "ArgumentError: A null key is not valid in this context");

    auto server = session->SelectServer("127.0.0.1:" + Port());
    const Reply size = server.Execute("MEMORY", {"USAGE", "plain"});
    ASSERT_TRUE(size.IsInteger());
    EXPECT_GT(size.Integer(), 0);
    EXPECT_EQ(size.Text(), std::to_string(size.Integer()));
    const Reply gone = server.Execute("MEMORY", {"USAGE", "missing"});
    EXPECT_TRUE(gone.IsNil());
    EXPECT_EQ(gone.Text(), "");
    EXPECT_EQ(FailureOf([&] { server.Execute("NOSUCHCOMMAND", {}); }).rfind("ServerReplyError: ERR unknown command", 0),
              0u);
}

TEST_F(RealServerSession, SpeaksResp3InItsDefaultDatabase) {
    server_->Pipeline(
        {{"SELECT", "2"}, {"SET", "in-two", "2"}, {"SET", "also-two", "22"}, {"SELECT", "0"}, {"SET", "in-zero", "0"}});
    const long long hellos = Calls(*server_, "hello");
    auto session = OpenSession("127.0.0.1:" + Port() + ",protocol=3,defaultDatabase=2");
    EXPECT_EQ(Calls(*server_, "hello"), hellos + 1);
    auto db = session->DefaultDatabase();
    EXPECT_EQ(db.Number(), 2);
    EXPECT_EQ(db.StringGetAsync("in-two").Get(), "2");
    EXPECT_EQ(db.StringGetAsync("in-zero").Get(), std::nullopt);
    EXPECT_EQ(db.KeyExpireTimeAsync("in-two").Get(), std::nullopt);
    auto keys = AllKeys(session->SelectServer("127.0.0.1:" + Port()), db.Number());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<Bytes>{"also-two", "in-two"}));
}

TEST_F(RealServerSession, ConnectsThroughTheUnixSocket) {
    server_->Command({"SET", "k", "over the socket"});
    const std::string address = "!" + server_->SocketPath();
    auto session = OpenSession(address);
    EXPECT_EQ(AllKeys(session->SelectServer(address), 0), (std::vector<Bytes>{"k"}));
    EXPECT_EQ(session->DefaultDatabase().StringGetAsync("k").Get(), "over the socket");
}

TEST_F(RealServerSession, CloseSendsQuitOnceAndReleasesTheSession) {
    const long long quits = Calls(*server_, "quit");
    auto session = OpenSession("127.0.0.1:" + Port());
    auto server = session->SelectServer("127.0.0.1:" + Port());
    auto db = session->DefaultDatabase();
    session->Close();
    EXPECT_EQ(Calls(*server_, "quit"), quits + 1);
    session->Close();
    EXPECT_EQ(Calls(*server_, "quit"), quits + 1);
    EXPECT_EQ(FailureOf([&] { server.Execute("PING", {}); }),
              "ServerConnectionError: The session is closed; PING was not sent");
    EXPECT_EQ(FailureOf([&] { db.StringGetAsync("k").Get(); }),
              "ServerConnectionError: The session is closed; GET was not sent");
}

class PasswordServerSession : public redis_test::SessionTest {
protected:
    static constexpr const char* password = "s3cr3t-pw";
    static void SetUpTestSuite() {
        server_ = new RedisProcess({"--requirepass", password});
        server_->Command({"ACL", "SETUSER", "alice", "on", ">alice-pw", "~*", "&*", "+@all"}, password);
        server_->Command({"SET", "k", "v"}, password);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static std::string Address() { return server_->Address(); }
    static std::string AuthenticationMessage(const std::string& serverError) {
        return "ServerConnectionError: It was not possible to connect to the redis server(s). There was an "
               "authentication failure; check that passwords (or client certificates) are configured correctly: "
               "(ServerReplyError) " +
               serverError + " " + Address() + ": the server refused the connection's credentials";
    }
    static RedisProcess* server_;
};
RedisProcess* PasswordServerSession::server_ = nullptr;

TEST_F(PasswordServerSession, OpensWithTheRightCredentials) {
    for (const std::string options : {",password=s3cr3t-pw", ",user=alice,password=alice-pw",
                                      ",protocol=3,password=s3cr3t-pw", ",protocol=3,user=alice,password=alice-pw"}) {
        SCOPED_TRACE(options);
        auto session = OpenSession(Address() + options);
        EXPECT_EQ(session->DefaultDatabase().StringGetAsync("k").Get(), "v");
    }
}

TEST_F(PasswordServerSession, NamesTheAuthenticationFailureWithoutTheSecret) {
    const std::string wrongPair = "WRONGPASS invalid username-password pair or user is disabled.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "NOAUTH Authentication required."},
        {",password=not-the-pw", wrongPair},
        {",user=alice,password=not-the-pw", wrongPair},
        {",protocol=3,password=not-the-pw", wrongPair},
    };
    for (const auto& [options, serverError] : cases) {
        SCOPED_TRACE(options);
        const std::string failure = FailureOf([&] { OpenSession(Address() + options); });
        EXPECT_EQ(failure, AuthenticationMessage(serverError));
        EXPECT_EQ(failure.find("not-the-pw"), std::string::npos);
    }
}

TEST_F(PasswordServerSession, SelectionMessagesHideThePassword) {
    const std::string text = Address() + ",localhost:" + std::to_string(server_->Port()) + ",password=s3cr3t-pw";
    auto session = OpenSession(text);
    const std::string failure = FailureOf([&] { session->SelectServer(text); });
    EXPECT_EQ(failure.rfind("ConfigurationError: The specified host and port could not be parsed: ", 0), 0u);
    EXPECT_EQ(failure.find("s3cr3t-pw"), std::string::npos) << failure;
}

}  // namespace
}  // namespace redis
