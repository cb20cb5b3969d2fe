// The session over TLS as the DLL builds it (Winsock and Schannel), against the
// TLS-only redis-servers that tests/support/tls/with-tls-redis starts beside
// this test, with its test CA trusted by the Wine prefix. Every byte the
// client writes passes a wiretap, so that each test can see that nothing went
// out in plain text.
#include "win32/SchannelTls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/Service.h"
#include "redis/FailureOf.h"
#include "redis/ServerSession.h"
#include "win32/WinsockTransport.h"

namespace redis {
namespace {

using redis_test::FailureOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

std::string Port(const char* name) { return Environment(name); }

// Waits for a result in short slices rather than with one blocking Get():
// mingw-w64's libstdc++ 12 can lose the wake-up of a semaphore wait (its
// waiter pool tests and sleeps without holding its lock), so a wait without
// an end may never end; a slice that ends looks again.
template <class T>
T Await(Async<T> result) {
    while (!result.WaitUntil(Clock::now() + std::chrono::milliseconds(20))) {
    }
    return result.Get();
}

// Machines (and containers) without IPv6 have no ::1 to listen on.
bool HasIpv6Loopback() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    const SOCKET probe = ::socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool bound =
        probe != INVALID_SOCKET && ::bind(probe, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) == 0;
    if (probe != INVALID_SOCKET) ::closesocket(probe);
    ::WSACleanup();
    return bound;
}

// What the client wrote on every connection, in order.
class Wiretap {
public:
    void Record(std::string_view bytes) {
        std::lock_guard lock(mutex_);
        written_.append(bytes);
    }
    std::string Written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    mutable std::mutex mutex_;
    std::string written_;
};

// Winsock's stream with every write recorded, and reads handed on at most
// readLimit bytes at a time, so that records arrive split as the test likes.
// It shares the tap: a closed session lets its connections go as their QUIT
// is answered, which may be after the test.
class TappedTransport final : public Transport {
public:
    TappedTransport(std::unique_ptr<Transport> inner, std::shared_ptr<Wiretap> tap, std::size_t readLimit)
        : inner_(std::move(inner)), tap_(std::move(tap)), readLimit_(readLimit) {}
    void Send(std::string_view bytes, Clock::time_point deadline) override {
        tap_->Record(bytes);
        inner_->Send(bytes, deadline);
    }
    using Transport::Receive;
    std::size_t Receive(char* buffer, std::size_t capacity, Clock::time_point deadline) override {
        return inner_->Receive(buffer, std::min(capacity, readLimit_), deadline);
    }
    void Shutdown() noexcept override { inner_->Shutdown(); }

private:
    std::unique_ptr<Transport> inner_;
    std::shared_ptr<Wiretap> tap_;
    std::size_t readLimit_;
};

class TappedTransports final : public TransportFactory {
public:
    std::unique_ptr<Transport> Connect(const Endpoint& endpoint, const TransportOptions& options,
                                       Clock::time_point deadline) override {
        return std::make_unique<TappedTransport>(winsock_.Connect(endpoint, options, deadline), tap, readLimit);
    }
    std::shared_ptr<Wiretap> tap = std::make_shared<Wiretap>();
    std::size_t readLimit = std::numeric_limits<std::size_t>::max();

private:
    win32::WinsockTransportFactory winsock_;
};

// No command, no key, no value and no password of these tests may appear on
// the wire; what goes out starts as a TLS handshake record. Commands are
// looked for as RESP frames them, long enough not to turn up in ciphertext
// by chance.
void ExpectEncrypted(const std::string& written, const std::vector<std::string>& secrets = {}) {
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written.substr(0, 2), "\x16\x03") << "the first bytes are no TLS handshake";
    for (const char* plain : {"$4\r\nPING", "$5\r\nHELLO", "$4\r\nAUTH", "$6\r\nCLIENT", "$6\r\nSELECT", "$4\r\nINFO",
                              "$4\r\nSCAN", "$3\r\nGET", "$3\r\nSET", "$4\r\nQUIT", "tls:"})
        EXPECT_THAT(written, Not(HasSubstr(plain)));
    for (const auto& secret : secrets) EXPECT_THAT(written, Not(HasSubstr(secret)));
}

class SchannelSession : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Port("CORVANE_TLS_PORT").empty())
            << "CORVANE_TLS_PORT is not set: run the test through with-tls-redis";
    }
    std::shared_ptr<ServerSession> Open(const std::string& address) {
        return Await(OpenServerSession(address, InlineExecutor()));
    }
    // The connect-failure message of an address that does not open.
    std::string Refusal(const std::string& address) {
        return FailureOf([&] { Open(address + ",connectRetry=1"); });
    }
    std::string Written() const { return transports_.tap->Written(); }

    TappedTransports transports_;
    win32::SchannelTlsProvider tls_;
    platform::ScopedService<TransportFactory> installedTransports_{transports_};
    platform::ScopedService<TlsProvider> installedTls_{tls_};
};

// Sets the keys through the client, lists them and reads them back.
void ExpectRoundTrip(ServerSession& session, const std::string& endpoint) {
    auto server = session.SelectServer(endpoint);
    server.Execute("FLUSHALL", {});
    for (int i = 0; i < 300; ++i) server.Execute("SET", {"tls:" + std::to_string(i), "value " + std::to_string(i)});
    std::vector<Bytes> keys;
    auto sequence = server.Keys(0, 250);
    while (const auto page = Await(sequence.NextPage()))
        for (const std::string_view key : *page) keys.emplace_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys.size(), 300u);
    EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), "tls:299"));
    EXPECT_EQ(Await(session.DefaultDatabase().StringGetAsync("tls:42")), "value 42");
    EXPECT_EQ(Await(session.DefaultDatabase().StringGetAsync("tls:missing")), std::nullopt);
}

TEST_F(SchannelSession, OpensListsAndReadsByNameAndByAddress) {
    // A name is checked against the certificate's DNS names, an address
    // against its IP addresses.
    std::vector<std::string> hosts = {"localhost", "127.0.0.1"};
    if (HasIpv6Loopback()) hosts.push_back("[::1]");
    for (const auto& host : hosts) {
        SCOPED_TRACE(host);
        const std::string endpoint = host + ":" + Port("CORVANE_TLS_PORT");
        auto session = Open(endpoint + ",ssl=true");
        ExpectRoundTrip(*session, endpoint);
        session->Close();
    }
    ExpectEncrypted(Written());
}

TEST_F(SchannelSession, ThePasswordTravelsEncrypted) {
    const std::string password = Environment("CORVANE_TLS_PASSWORD");
    const std::string endpoint = "localhost:" + Port("CORVANE_TLS_PASSWORD_PORT");
    auto session = Open(endpoint + ",ssl=true,password=" + password);
    ExpectRoundTrip(*session, endpoint);
    session->Close();
    ExpectEncrypted(Written(), {password});
}

TEST_F(SchannelSession, LargeValuesGoBothWays) {
    const std::string endpoint = "localhost:" + Port("CORVANE_TLS_PORT");
    std::string value(100 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>((i * 7919) >> 5);
    auto session = Open(endpoint + ",ssl=true");
    session->SelectServer(endpoint).Execute("SET", {"tls:large", value});
    const auto read = Await(session->DefaultDatabase().StringGetAsync("tls:large"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), value.size());
    EXPECT_TRUE(*read == value);
    session->Close();
}

TEST_F(SchannelSession, RecordsSplitAcrossReadsOrManyInOneRead) {
    const std::string endpoint = "localhost:" + Port("CORVANE_TLS_PORT");
    const std::string value(50000, 'v');  // four records
    {
        auto seeding = Open(endpoint + ",ssl=true");
        seeding->SelectServer(endpoint).Execute("SET", {"tls:split", value});
    }
    // 1 and 5 split even a record's header, 6 its first byte of content; a
    // record and a bit ends mid-record; 64 KiB takes several in one go.
    for (const std::size_t limit : {1, 5, 6, 16384 + 64, 65536}) {
        SCOPED_TRACE(limit);
        transports_.readLimit = limit;
        auto session = Open(endpoint + ",ssl=true");
        EXPECT_EQ(Await(session->DefaultDatabase().StringGetAsync("tls:split")), value);
        EXPECT_EQ(Await(session->DefaultDatabase().StringGetAsync("tls:missing")), std::nullopt);
        session->Close();
    }
}

TEST_F(SchannelSession, ReadsWhileAnotherThreadWrites) {
    const std::string endpoint = "localhost:" + Port("CORVANE_TLS_PORT");
    const std::string big(1024 * 1024, 'b');
    auto session = Open(endpoint + ",ssl=true");
    auto server = session->SelectServer(endpoint);
    server.Execute("SET", {"tls:read", big});
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i) server.Execute("SET", {"tls:written:" + std::to_string(i), big});
    });
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Await(session->DefaultDatabase().StringGetAsync("tls:read")), big);
    writer.join();
    EXPECT_EQ(Await(session->DefaultDatabase().StringGetAsync("tls:written:19")), big);
    session->Close();
}

TEST_F(SchannelSession, RefusalsSayWhatWasWrongAndNothingGoesOutPlain) {
    const struct {
        const char* port;
        std::string options;
        std::vector<std::string> says;
    } cases[] = {
        {"CORVANE_TLS_UNTRUSTED_PORT", "", {"is not trusted", "Corvane Untrusted Test CA"}},
        {"CORVANE_TLS_PORT", ",sslHost=other.example", {"does not name other.example", "localhost, 127.0.0.1"}},
        {"CORVANE_TLS_PORT", ",sslHost=10.0.0.1", {"does not name 10.0.0.1"}},
        {"CORVANE_TLS_EXPIRED_PORT", "", {"has expired (it was valid until 2020-01-02 00:00 UTC)"}},
        {"CORVANE_TLS_REVOKED_PORT", "", {"has been revoked"}},
        {"CORVANE_TLS_UNCHECKED_PORT",
         "",
         {"revocation status", "could not be checked", "checkCertificateRevocation=false turns the check off"}},
        {"CORVANE_TLS_OFFLINE_PORT", "", {"revocation status", "could not be checked"}},
        // A server without TLS waits for the end of a command, or refuses
        // the greeting as one.
        {"CORVANE_REDIS_PORT", ",connectTimeout=2000", {"is ssl=true right for this port?"}},
        // A wrong name is told before a revocation status that is unknown.
        {"CORVANE_TLS_UNCHECKED_PORT", ",sslHost=other.example", {"does not name other.example"}},
        {"CORVANE_TLS13_PORT", ",sslProtocols=Tls12", {"the server refused the TLS versions offered (Tls12)"}},
    };
    for (const auto& refused : cases) {
        const std::string address = "localhost:" + Port(refused.port) + ",ssl=true" + refused.options;
        SCOPED_TRACE(address);
        const std::string message = Refusal(address);
        EXPECT_THAT(message,
                    StartsWith("ServerConnectionError: It was not possible to connect to the redis server(s)."));
        for (const auto& words : refused.says) EXPECT_THAT(message, HasSubstr(words));
    }
    ExpectEncrypted(Written());
}

TEST_F(SchannelSession, TheRevocationCheckCanBeTurnedOff) {
    const std::string endpoint = "localhost:" + Port("CORVANE_TLS_UNCHECKED_PORT");
    auto session = Open(endpoint + ",ssl=true,checkCertificateRevocation=false");
    ExpectRoundTrip(*session, endpoint);
    session->Close();
}

// The transport alone, against renegotiating-server: a line out, a line back.
std::string ReadLine(Transport& stream, Clock::time_point deadline) {
    std::string line;
    char c;
    while (stream.Receive(&c, 1, deadline) == 1 && c != '\n') line += c;
    return line;
}

TEST(SchannelStream, FollowsARenegotiationThatTheServerStartsOrSaysItCannot) {
    const std::string port = Port("CORVANE_TLS_RENEGOTIATING_PORT");
    ASSERT_FALSE(port.empty()) << "run the test through with-tls-redis";
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    win32::WinsockTransportFactory winsock;
    win32::SchannelTlsProvider tls;
    auto stream = tls.Secure(winsock.Connect({EndpointKind::Name, "localhost", std::stoi(port)}, {}, deadline),
                             {"localhost", {}, true}, deadline);
    stream->Send("renegotiate\n", deadline);
    // The server's request to renegotiate comes first; the answer only after
    // the second handshake, which the reading runs. A system that cannot
    // renew (Wine 8) ends the stream saying so instead of waiting for ever.
    std::string line;
    const std::string failure = FailureOf([&] { line = ReadLine(*stream, deadline); });
    if (failure != "(none)") {
        EXPECT_EQ(failure,
                  "TlsError: the server asked to renegotiate the TLS session, which this system's TLS "
                  "cannot do");
        return;
    }
    EXPECT_EQ(line, "renegotiated");
    stream->Send("again\n", deadline);
    EXPECT_EQ(ReadLine(*stream, deadline), "done");
    stream->Shutdown();
    char c;
    EXPECT_EQ(stream->Receive(&c, 1, deadline), 0u);
}

}  // namespace
}  // namespace redis
