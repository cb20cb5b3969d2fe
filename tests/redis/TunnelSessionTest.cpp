// Sessions through an HTTP proxy (tunnel=): the CONNECT request, Basic proxy
// credentials, and the proxy's refusals, against a real redis-server.
#include <gtest/gtest.h>

#include "redis/SessionTesting.h"
#include "support/net/ConnectProxy.h"
#include "support/redis/Loopback.h"
#include "support/redis/RedisProcess.h"

namespace redis {
namespace {

using redis_test::FailureOf;
using redis_test::OpenSession;
using redis_test::RedisProcess;

const std::string kNoConnection =
    "ServerConnectionError: It was not possible to connect to the redis server(s). Connecting is not possible right "
    "now; with abortConnect=false the client would go on retrying until it can connect. ";

class TunnelSession : public redis_test::SessionTest {
protected:
    static void SetUpTestSuite() { server_ = new RedisProcess(); }
    static void TearDownTestSuite() { delete server_; }
    void SetUp() override { server_->Command({"SET", "k", "through the tunnel"}); }

    static std::string Port() { return std::to_string(server_->Port()); }
    static RedisProcess* server_;
};
RedisProcess* TunnelSession::server_ = nullptr;

TEST_F(TunnelSession, AsksTheProxyForATunnelToTheServer) {
    struct Case {
        std::string endpoint;   // as written in the text
        std::string authority;  // as the request names it
    };
    std::vector<Case> cases = {{"127.0.0.1:" + Port(), "127.0.0.1:" + Port()},
                               {"localhost:" + Port(), "localhost:" + Port()}};
    if (redis_test::HasIpv6Loopback()) cases.push_back({"[::1]:" + Port(), "[::1]:" + Port()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        net_test::ConnectProxy proxy;
        auto session = OpenSession(c.endpoint + ",tunnel=" + proxy.Address());
        EXPECT_EQ(session->SelectServer(c.endpoint).Execute("GET", {"k"}).Text(), "through the tunnel");
        EXPECT_EQ(session->DefaultDatabase().StringGetAsync("k").Get(), "through the tunnel");
        session->Close();
        EXPECT_EQ(proxy.RequestHeads(), (std::vector<std::string>{"CONNECT " + c.authority +
                                                                  " HTTP/1.1\r\nHost: " + c.authority + "\r\n\r\n"}));
        EXPECT_EQ(proxy.TunnelsOpened(), 1);
    }
}

TEST_F(TunnelSession, GivesTheProxyItsCredentialsAndNoOneElse) {
    // The user info is percent-decoded: the password is "p@ss:word".
    net_test::ConnectProxy proxy({.credentials = "proxy-user:p@ss:word"});
    const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
    auto session = OpenSession("127.0.0.1:" + Port() + ",tunnel=http://proxy-user:p%40ss:word@" + address);
    EXPECT_EQ(session->DefaultDatabase().StringGetAsync("k").Get(), "through the tunnel");
    session->Close();
    ASSERT_EQ(proxy.RequestHeads().size(), 1u);
    EXPECT_NE(proxy.RequestHeads()[0].find("\r\nProxy-Authorization: Basic cHJveHktdXNlcjpwQHNzOndvcmQ=\r\n"),
              std::string::npos);
    // Nothing of the credentials goes on to the server.
    EXPECT_EQ(proxy.FromClients().find("p@ss"), std::string::npos);
}

TEST_F(TunnelSession, AProxyThatRefusesGivesTheConnectMessageWithItsStatusLine) {
    const std::string server = "127.0.0.1:" + Port();
    struct Case {
        const char* name;
        net_test::ConnectProxy::Options proxy;
        std::string userInfo;  // in the tunnel address, with its '@'
        std::string refusal;   // what follows "the HTTP proxy ADDRESS "
    };
    const std::vector<Case> cases = {
        {"forbidden", {.refusal = "HTTP/1.1 403 Forbidden"}, "", "refused the tunnel: HTTP/1.1 403 Forbidden"},
        {"no credentials",
         {.credentials = "u:right"},
         "",
         "refused the tunnel: HTTP/1.1 407 Proxy Authentication Required"},
        {"wrong credentials",
         {.credentials = "u:right"},
         "u:wrong-secret@",
         "refused the tunnel: HTTP/1.1 407 Proxy Authentication Required"},
        {"credentials echoed",
         {.refusal = "HTTP/1.1 407 u:wrong-secret dTp3cm9uZy1zZWNyZXQ= wrong-secret"},
         "u:wrong-secret@",
         "refused the tunnel: HTTP/1.1 407 ***** ***** *****"},
        {"an answer that is no HTTP",
         {.refusal = "SSH-2.0-OpenSSH_9.2"},
         "",
         "refused the tunnel: SSH-2.0-OpenSSH_9.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net_test::ConnectProxy proxy(c.proxy);
        const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
        const std::string failure =
            FailureOf([&] { OpenSession(server + ",connectRetry=1,tunnel=http://" + c.userInfo + address); });
        EXPECT_EQ(failure, kNoConnection + server + ": the HTTP proxy " + address + " " + c.refusal);
        EXPECT_EQ(failure.find("wrong-secret"), std::string::npos);
        EXPECT_EQ(proxy.TunnelsOpened(), 0);
    }
}

TEST_F(TunnelSession, WhatTheProxyCannotReachOrIsNotThere) {
    net_test::ConnectProxy proxy;
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    const std::string nowhere = "127.0.0.1:" + std::to_string(redis_test::ClosedPort());
    EXPECT_EQ(
        FailureOf([&] { OpenSession(nowhere + ",connectRetry=1,tunnel=http://" + proxyAddress); }),
        kNoConnection + nowhere + ": the HTTP proxy " + proxyAddress + " refused the tunnel: HTTP/1.1 502 Bad Gateway");
    EXPECT_EQ(FailureOf([&] { OpenSession("127.0.0.1:" + Port() + ",connectRetry=1,tunnel=http://" + nowhere); }),
              kNoConnection + "127.0.0.1:" + Port() + ": the HTTP proxy " + nowhere +
                  " cannot be reached: Connection refused");
    EXPECT_EQ(
        FailureOf([&] { OpenSession("!/tmp/redis.sock,connectRetry=1,tunnel=http://" + proxyAddress); }),
        kNoConnection + "!/tmp/redis.sock: a local socket cannot be reached through the HTTP proxy " + proxyAddress);
}

}  // namespace
}  // namespace redis
