#include "posix/SocketTransport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "redis/RedisErrors.h"
#include "support/redis/Loopback.h"
#include "support/redis/RedisProcess.h"

namespace redis {
namespace {

using namespace std::chrono_literals;
using redis_test::HasIpv6Loopback;

Clock::time_point In(std::chrono::milliseconds delay) { return Clock::now() + delay; }

std::string ReadLine(Transport& transport) {
    std::string line;
    char c = 0;
    while (line.size() < 2 || line.substr(line.size() - 2) != "\r\n") {
        if (transport.Receive(&c, 1) == 0) break;
        line += c;
    }
    return line;
}

class SocketTransportTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new redis_test::RedisProcess(); }
    static void TearDownTestSuite() { delete server_; }
    static redis_test::RedisProcess* server_;
    posix::SocketTransportFactory factory_;
};
redis_test::RedisProcess* SocketTransportTest::server_ = nullptr;

TEST_F(SocketTransportTest, ReachesTheServerByEveryKindOfEndpoint) {
    std::vector<Endpoint> endpoints = {
        {EndpointKind::IPv4, "127.0.0.1", server_->Port()},
        {EndpointKind::Name, "localhost", server_->Port()},
        {EndpointKind::Socket, server_->SocketPath(), 0},
    };
    if (HasIpv6Loopback()) endpoints.push_back({EndpointKind::IPv6, "::1", server_->Port()});
    for (const auto& endpoint : endpoints) {
        SCOPED_TRACE(endpoint.host);
        TransportOptions options;
        options.keepAliveSeconds = 30;
        auto transport = factory_.Connect(endpoint, options, In(5s));
        transport->Send("*1\r\n$4\r\nPING\r\n", In(5s));
        EXPECT_EQ(ReadLine(*transport), "+PONG\r\n");
    }
}

TEST_F(SocketTransportTest, FailuresSayWhatWentWrong) {
    const int closedPort = redis_test::ClosedPort();  // nothing listens: refused at once
    const std::vector<std::pair<Endpoint, std::string>> cases = {
        {{EndpointKind::IPv4, "127.0.0.1", closedPort}, "refused"},
        {{EndpointKind::Name, "no-such-host.invalid", 6379}, "cannot resolve the host name"},
        {{EndpointKind::Socket, server_->SocketPath() + ".missing", 0}, "No such file"},
        {{EndpointKind::Socket, std::string(200, 'x'), 0}, "socket path must have"},
    };
    for (const auto& [endpoint, expected] : cases) {
        SCOPED_TRACE(endpoint.host);
        try {
            factory_.Connect(endpoint, {}, In(5s));
            ADD_FAILURE() << "connected";
        } catch (const ServerConnectionError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(SocketTransportTest, ShutdownWakesAWaitingReceive) {
    auto transport = factory_.Connect({EndpointKind::IPv4, "127.0.0.1", server_->Port()}, {}, In(5s));
    auto received = std::async(std::launch::async, [&] {
        char c;
        return transport->Receive(&c, 1);
    });
    std::this_thread::sleep_for(50ms);
    transport->Shutdown();
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(received.get(), 0u);
}

TEST(SocketTransport, SendGivesUpAtItsDeadlineWhenThePeerTakesNothing) {
    // A listener that never accepts: the kernel takes the connection and a
    // window of bytes, then nothing more.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    posix::SocketTransportFactory factory;
    auto transport = factory.Connect({EndpointKind::IPv4, "127.0.0.1", ntohs(address.sin_port)}, {}, In(5s));
    const std::string flood(64 * 1024 * 1024, 'x');
    EXPECT_THROW(transport->Send(flood, In(200ms)), ServerTimeoutError);
    ::close(listener);
}

}  // namespace
}  // namespace redis
