// Sessions over TLS (OpenSSL) against a TLS-only redis-server whose
// certificates come from a throwaway authority. Every connection goes through
// a relay that keeps what the client sent, to see that nothing of the
// conversation crosses the network in plain text.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "posix/OpenSslTls.h"
#include "redis/ClientWork.h"
#include "redis/SessionTesting.h"
#include "support/net/ConnectProxy.h"
#include "support/net/TestPki.h"
#include "support/redis/RedisProcess.h"
#include "support/redis/ScriptedServer.h"

namespace redis {
namespace {

using redis_test::FailureOf;
using redis_test::OpenSession;
using redis_test::RedisProcess;

const std::string kPassword = "tls-s3cret";

const std::string kAuthenticationFailure =
    "ServerConnectionError: It was not possible to connect to the redis server(s). There was an authentication "
    "failure; check that passwords (or client certificates) are configured correctly: ";

class TlsSession : public redis_test::SessionTest {
protected:
    static void SetUpTestSuite() {
        pki_ = new net_test::TestPki();
        server_ = new RedisProcess({"--requirepass", kPassword}, pki_->ServerFiles());
    }
    static void TearDownTestSuite() {
        delete server_;
        delete pki_;
    }
    void SetUp() override { pki_->TrustOnly(pki_->Pem("trusted")); }

    // The server's certificate (and key) and the TLS versions it accepts.
    static void ServeWith(const std::string& certificate, const std::string& versions = "TLSv1.2 TLSv1.3") {
        server_->Command({"CONFIG", "SET", "tls-cert-file", pki_->Pem(certificate), "tls-key-file", pki_->ServerKey(),
                          "tls-protocols", versions},
                         kPassword);
    }

    posix::OpenSslTlsProvider tls_;
    platform::ScopedService<TlsProvider> tlsService_{tls_};
    static net_test::TestPki* pki_;
    static RedisProcess* server_;
};
net_test::TestPki* TlsSession::pki_ = nullptr;
RedisProcess* TlsSession::server_ = nullptr;

TEST_F(TlsSession, VerifiesTheServerAndSendsNothingInPlainText) {
    server_->Command({"SET", "greeting", "over tls"}, kPassword);
    struct Case {
        const char* name;
        std::string trust = "trusted";
        std::string certificate = "server";
        std::string versions = "TLSv1.2 TLSv1.3";
        std::string options{};  // after "HOST:PORT,ssl=true,password=..."
        std::string failure{};  // after the authentication sentence; "" opens
        std::string host = "127.0.0.1";
    };
    const std::vector<Case> cases = {
        {.name = "trusted, by address"},
        {.name = "trusted, by name", .host = "localhost"},
        {.name = "sslHost checked instead of the address", .options = ",sslHost=localhost"},
        {.name = "RESP3 and a user", .options = ",protocol=3,user=default"},
        {.name = "named TLS versions", .options = ",sslProtocols=Tls12|Tls13"},
        {.name = "sslHost naming another host",
         .options = ",sslHost=redis.example",
         .failure = "(TlsError) ADDRESS: the server's certificate is not for 'redis.example' (name mismatch)"},
        {.name = "sslHost naming another address, checked as an address",
         .options = ",sslHost=127.0.0.2",
         .failure = "(TlsError) ADDRESS: the server's certificate is not for '127.0.0.2' (name mismatch)"},
        {.name = "untrusted authority",
         .trust = "other-ca",
         .failure = "(TlsError) ADDRESS: the server's certificate is not trusted: no authority that this system "
                    "trusts issued it (self-signed certificate in certificate chain)"},
        {.name = "expired",
         .certificate = "expired",
         .failure = "(TlsError) ADDRESS: the server's certificate has expired"},
        {.name = "revoked",
         .certificate = "revoked",
         .failure = "(TlsError) ADDRESS: the server's certificate has been revoked"},
        {.name = "revocation status unknown",
         .trust = "ca",
         .failure = "(TlsError) ADDRESS: the revocation status of the server's certificate could not be checked "
                    "(unable to get certificate CRL); checkCertificateRevocation=false turns the check off"},
        {.name = "revocation not checked", .trust = "ca", .options = ",checkCertificateRevocation=false"},
        {.name = "revoked and not checked", .certificate = "revoked", .options = ",checkCertificateRevocation=false"},
        {.name = "a version the server refuses",
         .versions = "TLSv1.3",
         .options = ",sslProtocols=Tls12",
         .failure = "(TlsError) ADDRESS: the server refused the TLS versions offered (Tls12): protocol version "
                    "refused"},
        {.name = "the server's version not offered",
         .versions = "TLSv1.2",
         .options = ",sslProtocols=Tls13",
         .failure = "(TlsError) ADDRESS: the server refused the TLS versions offered (Tls13): protocol version "
                    "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pki_->TrustOnly(pki_->Pem(c.trust));
        ServeWith(c.certificate, c.versions);
        net_test::ConnectProxy relay({.relayTo = server_->Port()});
        const std::string address = c.host + ":" + std::to_string(relay.Port());
        std::string failure = c.failure.empty() ? "(none)" : kAuthenticationFailure + c.failure;
        if (const std::size_t at = failure.find("ADDRESS"); at != std::string::npos) failure.replace(at, 7, address);
        EXPECT_EQ(FailureOf([&] {
                      auto session = OpenSession(address + ",ssl=true,password=" + kPassword + c.options);
                      EXPECT_EQ(session->DefaultDatabase().StringGetAsync("greeting").Get(), "over tls");
                      session->Close();
                  }),
                  failure);
        // Only TLS records went out: the first is a handshake record, and none
        // of the requests, their password included, is readable.
        const std::string sent = relay.FromClients();
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent.substr(0, 2), "\x16\x03");
        for (const std::string& plain : {kPassword, std::string("PING"), std::string("AUTH"), std::string("GET")})
            EXPECT_EQ(sent.find(plain), std::string::npos) << plain;
    }
}

TEST_F(TlsSession, RunsInsideAnHttpTunnel) {
    server_->Command({"SET", "greeting", "tunnelled"}, kPassword);
    net_test::ConnectProxy proxy;
    auto session = OpenSession("localhost:" + std::to_string(server_->Port()) + ",ssl=true,password=" + kPassword +
                               ",tunnel=" + proxy.Address());
    EXPECT_EQ(session->DefaultDatabase().StringGetAsync("greeting").Get(), "tunnelled");
    session->Close();
    EXPECT_EQ(proxy.TunnelsOpened(), 1);
    EXPECT_EQ(proxy.FromClients().substr(0, 2), "\x16\x03");
    EXPECT_EQ(proxy.FromClients().find(kPassword), std::string::npos);
}

TEST_F(TlsSession, CredentialsRefusedOverTlsAreAnAuthenticationFailure) {
    const std::string address = server_->Address();
    EXPECT_EQ(FailureOf([&] { OpenSession(address + ",ssl=true,password=not-it"); }),
              kAuthenticationFailure +
                  "(ServerReplyError) WRONGPASS invalid username-password pair or user is disabled. " + address +
                  ": the server refused the connection's credentials");
}

TEST_F(TlsSession, APlainServerIsNotTakenForATlsOne) {
    RedisProcess plain;
    net_test::ConnectProxy relay({.relayTo = plain.Port()});
    const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
    // It takes the greeting for the start of a command and waits for the rest.
    EXPECT_EQ(FailureOf([&] { OpenSession(address + ",ssl=true,connectTimeout=1000,password=" + kPassword); }),
              "ServerConnectionError: It was not possible to connect to the redis server(s). Connecting is not "
              "possible right now; with abortConnect=false the client would go on retrying until it can connect. " +
                  address +
                  ": the TLS handshake did not finish within the connect time-out; is ssl=true right for this port?");
    EXPECT_EQ(relay.FromClients().find(kPassword), std::string::npos);

    // One that answers in plain text, and one that closes without a word.
    redis_test::ScriptedServer answering;
    answering.Greet(redis_test::Action::Send(redis_test::ErrorText("ERR unknown command")));
    const std::string answeringAddress = "127.0.0.1:" + std::to_string(answering.Port());
    EXPECT_EQ(FailureOf([&] { OpenSession(answeringAddress + ",ssl=true"); }),
              kAuthenticationFailure + "(TlsError) " + answeringAddress +
                  ": the server did not answer in TLS: is ssl=true right for this port?");

    redis_test::ScriptedServer silent;
    const std::string silentAddress = "127.0.0.1:" + std::to_string(silent.Port());
    EXPECT_EQ(FailureOf([&] { OpenSession(silentAddress + ",ssl=true"); }),
              kAuthenticationFailure + "(TlsError) " + silentAddress +
                  ": the server closed the connection during the TLS handshake");
    EXPECT_TRUE(silent.Requests().empty());
}

// Takes one connection, reads the client's first bytes and resets it.
class ResettingServer {
public:
    ResettingServer() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int peer = ::accept(listener_, nullptr, nullptr);
            if (peer < 0) return;
            char hello[64];
            ::recv(peer, hello, sizeof hello, 0);
            const linger reset{1, 0};
            ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(peer);
        });
    }
    ~ResettingServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }

private:
    int listener_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(TlsSession, AStreamThatBreaksInTheHandshakeIsQuotedWithItsInnerError) {
    ResettingServer server;
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    EXPECT_EQ(FailureOf([&] { OpenSession(address + ",ssl=true,connectRetry=1"); }),
              kAuthenticationFailure + "(TlsError) " + address +
                  ": the connection broke during the TLS handshake (Inner - ServerConnectionError) Connection reset "
                  "by peer");
}

TEST_F(TlsSession, LargeValuesAndManyRequestsInFlightBothWays) {
    std::string large(8 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 % 251);
    server_->Command({"SET", "large", large}, kPassword);
    auto session = OpenSession(server_->Address() + ",ssl=true,password=" + kPassword);
    auto database = session->DefaultDatabase();
    EXPECT_TRUE(database.StringGetAsync("large").Get() == large);

    // Requests go out from two threads while the reader takes in the replies.
    std::vector<Async<std::optional<Bytes>>> replies[2];
    const auto sendMany = [&](int side) {
        for (int i = 0; i < 200; ++i) replies[side].push_back(database.StringGetAsync(i % 50 == 0 ? "large" : "none"));
    };
    std::thread other(sendMany, 1);
    sendMany(0);
    other.join();
    for (auto& side : replies) {
        for (std::size_t i = 0; i < side.size(); ++i) {
            const std::optional<Bytes> value = side[i].Get();
            EXPECT_TRUE(i % 50 == 0 ? value == large : value == std::nullopt) << i;
        }
    }
}

TEST_F(TlsSession, AStreamShutDownFromAnotherThreadEndsTheReceiveUnderWay) {
    // The reader receives without a deadline, a handshake with one. The stream
    // is shut down directly, or by the client's stop through the socket beneath.
    struct Case {
        const char* name;
        bool withDeadline;
        bool byTheStop;
    };
    const Case cases[] = {
        {"the reader's wait, Shutdown", false, false},
        {"a handshake's wait, Shutdown", true, false},
        {"the reader's wait, the client's stop", false, true},
        {"a handshake's wait, the client's stop", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        using namespace std::chrono_literals;
        const Clock::time_point deadline = Clock::now() + 60s;
        TransportOptions options;
        options.stop = ClientStopToken();
        std::unique_ptr<Transport> stream =
            tls_.Secure(transports_.Connect({EndpointKind::IPv4, "127.0.0.1", server_->Port()}, options, deadline),
                        {.serverName = "127.0.0.1", .protocols = {}, .checkRevocation = false}, deadline);
        auto received = std::async(std::launch::async, [&] {
            char byte = 0;
            return stream->Receive(&byte, 1, c.withDeadline ? deadline : Transport::NoDeadline());
        });
        // The server says nothing unasked.
        EXPECT_EQ(received.wait_for(100ms), std::future_status::timeout);
        if (c.byTheStop) {
            StopAllClientWork();
        } else {
            stream->Shutdown();
        }
        ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
        // It ends as a stream ends: without bytes, or with the reset by which
        // the server may answer the shutdown.
        try {
            EXPECT_EQ(received.get(), 0u);
        } catch (const ServerConnectionError&) {
        }
    }
}

}  // namespace
}  // namespace redis
