// Sessions through sentinels (serviceName): a real sentinel watching a real
// primary, and a scripted one for the answers a real sentinel gives only in
// trouble (unknown service, a replica after a failover, nonsense).
#include <gtest/gtest.h>

#include "redis/LetterCase.h"
#include "redis/SessionTesting.h"
#include "support/net/ConnectProxy.h"
#include "support/redis/Loopback.h"
#include "support/redis/RedisProcess.h"
#include "support/redis/ScriptedServer.h"

namespace redis {
namespace {

using redis_test::Action;
using redis_test::ArrayOf;
using redis_test::Bulk;
using redis_test::FailureOf;
using redis_test::OpenSession;
using redis_test::RedisProcess;
using redis_test::Request;
using redis_test::ScriptedServer;

const std::string kPassword = "primary-pw";

const std::string kNoConnection =
    "ServerConnectionError: It was not possible to connect to the redis server(s). Connecting is not possible right "
    "now; with abortConnect=false the client would go on retrying until it can connect. ";

std::string Loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

class SentinelSession : public redis_test::SessionTest {
protected:
    static void SetUpTestSuite() {
        primary_ = new RedisProcess({"--requirepass", kPassword});
        sentinel_ = new RedisProcess(redis_test::SentinelOf{primary_->Port(), "mymaster", kPassword});
    }
    static void TearDownTestSuite() {
        delete sentinel_;
        delete primary_;
    }
    void SetUp() override {
        primary_->Pipeline({{"FLUSHALL"}, {"SET", "on-the-primary", "yes"}, {"SELECT", "2"}, {"SET", "in-two", "2"}},
                           kPassword);
    }

    static RedisProcess* primary_;
    static RedisProcess* sentinel_;
};
RedisProcess* SentinelSession::primary_ = nullptr;
RedisProcess* SentinelSession::sentinel_ = nullptr;

TEST_F(SentinelSession, TheSessionsServerIsThePrimaryTheSentinelsName) {
    // The primary's password goes to the primary: the relay in front of the
    // sentinel sees whether the sentinel got it too.
    net_test::ConnectProxy relay({.relayTo = sentinel_->Port()});
    const std::vector<std::string> texts = {
        Loopback(relay.Port()) + ",serviceName=mymaster,password=" + kPassword,
        // The sentinels are asked in turn: one that cannot be reached is passed over.
        Loopback(redis_test::ClosedPort()) + "," + Loopback(relay.Port()) +
            ",serviceName=mymaster,password=" + kPassword,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto session = OpenSession(text);
        // The text names the service, whatever sentinels it lists.
        Server server = session->SelectServer(text);
        EXPECT_EQ(server.EndPoint(), (Endpoint{EndpointKind::IPv4, "127.0.0.1", primary_->Port()}));
        EXPECT_EQ(server.Execute("GET", {"on-the-primary"}).Text(), "yes");
        EXPECT_EQ(session->DefaultDatabase().StringGetAsync("on-the-primary").Get(), "yes");
        // The sentinel's own address names no server of the session.
        EXPECT_EQ(FailureOf([&] { session->SelectServer(Loopback(relay.Port())); }),
                  "ConfigurationError: The specified endpoint is not defined");
        session->Close();
    }
    EXPECT_EQ(relay.FromClients().find(kPassword), std::string::npos);

    // The primary gets the same options as a direct connection would.
    auto inTwo =
        OpenSession(Loopback(sentinel_->Port()) + ",serviceName=mymaster,defaultDatabase=2,password=" + kPassword);
    EXPECT_EQ(inTwo->DefaultDatabase().StringGetAsync("in-two").Get(), "2");
}

TEST_F(SentinelSession, ASentinelThatDemandsAPasswordIsGivenTheOne) {
    RedisProcess guarded(redis_test::SentinelOf{primary_->Port(), "mymaster", kPassword, kPassword});
    auto session = OpenSession(Loopback(guarded.Port()) + ",serviceName=mymaster,password=" + kPassword);
    EXPECT_EQ(session->DefaultDatabase().StringGetAsync("on-the-primary").Get(), "yes");
}

TEST_F(SentinelSession, WithoutAUsablePrimaryTheMessageSaysWhy) {
    const std::string sentinel = Loopback(sentinel_->Port());
    const std::string closed = Loopback(redis_test::ClosedPort());
    struct Case {
        std::string text;
        std::string service;
        std::string reasons;
    };
    const std::vector<Case> cases = {
        {sentinel + ",serviceName=nosuch", "nosuch", sentinel + ": the sentinel does not know the service 'nosuch'"},
        {closed + ",serviceName=mymaster", "mymaster", closed + ": Connection refused"},
        {closed + "," + sentinel + ",serviceName=nosuch", "nosuch",
         closed + ": Connection refused; " + sentinel + ": the sentinel does not know the service 'nosuch'"},
        {primary_->Address() + ",serviceName=mymaster,password=" + kPassword, "mymaster",
         primary_->Address() + ": the sentinel cannot name the primary: ERR unknown command 'SENTINEL', with args "
                               "beginning with: 'get-master-addr-by-name' 'mymaster'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(
            FailureOf([&] { OpenSession(c.text + ",connectRetry=1"); }),
            kNoConnection + "No sentinel gave a usable primary for the service '" + c.service + "': " + c.reasons);
    }
}

TEST_F(SentinelSession, ThePrimarysRefusalOfTheCredentialsIsAnAuthenticationFailure) {
    EXPECT_EQ(FailureOf([&] { OpenSession(Loopback(sentinel_->Port()) + ",serviceName=mymaster,password=wrong"); }),
              "ServerConnectionError: It was not possible to connect to the redis server(s). There was an "
              "authentication failure; check that passwords (or client certificates) are configured correctly: "
              "(ServerReplyError) WRONGPASS invalid username-password pair or user is disabled. " +
                  primary_->Address() + ": the server refused the connection's credentials");
}

TEST_F(SentinelSession, WhatASentinelNamesMustBeAPrimary) {
    RedisProcess replica({"--replicaof", "127.0.0.1", std::to_string(primary_->Port()), "--masterauth", kPassword,
                          "--requirepass", kPassword});
    struct Case {
        const char* name;
        std::string answer;
        std::string reason;  // after the scripted sentinel's address
    };
    const std::vector<Case> cases = {
        {"a replica", ArrayOf({Bulk("127.0.0.1"), Bulk(std::to_string(replica.Port()))}),
         " named " + replica.Address() + ": the server is not a primary (its role is slave)"},
        {"unknown in RESP3 form", "_\r\n", ": the sentinel does not know the service 'mymaster'"},
        {"a local socket", ArrayOf({Bulk("!/tmp/redis.sock"), Bulk("1")}),
         ": the sentinel's answer is no address: Array: 2 elements"},
        {"no port", ArrayOf({Bulk("127.0.0.1")}), ": the sentinel's answer is no address: Array: 1 element"},
        {"port 0", ArrayOf({Bulk("127.0.0.1"), Bulk("0")}), ": the sentinel's answer is no address: Array: 2 elements"},
        {"a port out of range", ArrayOf({Bulk("127.0.0.1"), Bulk("70000")}),
         ": the sentinel's answer is no address: Array: 2 elements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer sentinel([&c](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) == "SENTINEL") return Action::Send(c.answer);
            return std::nullopt;
        });
        EXPECT_EQ(
            FailureOf([&] {
                OpenSession(Loopback(sentinel.Port()) + ",serviceName=mymaster,connectRetry=1,password=" + kPassword);
            }),
            kNoConnection + "No sentinel gave a usable primary for the service 'mymaster': " +
                Loopback(sentinel.Port()) + c.reason);
        EXPECT_EQ(sentinel.Requests("SENTINEL"),
                  (std::vector<Request>{{"SENTINEL", "get-master-addr-by-name", "mymaster"}}));
    }
}

}  // namespace
}  // namespace redis
