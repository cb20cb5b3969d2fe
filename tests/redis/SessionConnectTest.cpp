// Opening a session: attempts one after the other with a growing pause, and a
// server that turns the connection away in its handshake.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>

#include "redis/LetterCase.h"
#include "redis/SessionTesting.h"
#include "support/redis/RedisProcess.h"
#include "support/redis/ScriptedServer.h"

namespace redis {
namespace {

using namespace std::chrono_literals;
using redis_test::Action;
using redis_test::ErrorText;
using redis_test::FailureOf;
using redis_test::OpenSession;
using redis_test::Request;
using redis_test::ScriptedServer;

const std::string kNoConnection =
    "ServerConnectionError: It was not possible to connect to the redis server(s). Connecting is not possible right "
    "now; with abortConnect=false the client would go on retrying until it can connect. ";

using SessionConnect = redis_test::SessionTest;

TEST_F(SessionConnect, ManyAttemptsRunOneAfterTheOtherWithAGrowingPause) {
    std::mutex mutex;
    std::vector<Clock::time_point> attempts;  // each attempt's first request
    ScriptedServer server([&](const Request&) {
        std::lock_guard lock(mutex);
        attempts.push_back(Clock::now());
        return std::optional(Action::Drop());
    });
    const std::string failure =
        FailureOf([&] { OpenSession(server.Address() + ",connectRetry=100000,connectTimeout=1500"); });
    EXPECT_EQ(failure, kNoConnection + server.Address() + ": the server closed the connection during the handshake");

    // The pauses (20 ms, doubling up to a second) leave room for a handful of
    // attempts within the connect time-out, not for thousands.
    std::lock_guard lock(mutex);
    EXPECT_EQ(server.ConnectionsAccepted(), static_cast<int>(attempts.size()));
    EXPECT_GE(attempts.size(), 3u);
    EXPECT_LE(attempts.size(), 10u);
    auto pause = 20ms;
    for (std::size_t i = 1; i < attempts.size(); ++i, pause *= 2) {
        SCOPED_TRACE(i);
        EXPECT_GE(attempts[i] - attempts[i - 1], pause);
    }
}

TEST_F(SessionConnect, AServerThatTurnsTheConnectionAwaySaysWhy) {
    const std::vector<std::string> optionsCases = {
        "", ",password=pw", ",protocol=3", ",defaultDatabase=2,name=n", ",version=7.0,$INFO=", ",connectRetry=1"};
    const std::vector<std::string> refusals = {"ERR max number of clients reached",
                                               "DENIED Redis is running in protected mode"};
    for (const std::string& refusal : refusals) {
        for (const std::string& options : optionsCases) {
            SCOPED_TRACE(refusal + options);
            ScriptedServer server;
            server.Greet(Action::Drop(ErrorText(refusal)));
            EXPECT_EQ(FailureOf([&] { OpenSession(server.Address() + options); }),
                      kNoConnection + server.Address() + ": the server refused the connection: " + refusal);
        }
    }
}

// A plain client of the server's that stays connected. The server counts it
// once it has answered it; until the server has let go of a connection of its
// own start-up (the test support's readiness probe), it may be turned away.
class HeldConnection {
public:
    explicit HeldConnection(int port) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (TryToHold(port)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "cannot hold a connection to the server";
    }
    ~HeldConnection() { Close(); }

private:
    bool TryToHold(int port) {
        Close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        char reply[8] = {};
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::send(fd_, "PING\r\n", 6, MSG_NOSIGNAL) == 6 && ::recv(fd_, reply, 7, MSG_WAITALL) == 7 &&
               std::string_view(reply) == "+PONG\r\n";
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

TEST_F(SessionConnect, ARealServerWithNoRoomForAnotherClientSaysSo) {
    redis_test::RedisProcess server({"--maxclients", "1"});
    const HeldConnection held(server.Port());
    for (const std::string options : {"", ",password=pw,defaultDatabase=1"}) {
        SCOPED_TRACE(options);
        EXPECT_EQ(FailureOf([&] { OpenSession(server.Address() + options); }),
                  kNoConnection + server.Address() +
                      ": the server refused the connection: ERR max number of clients "
                      "reached");
    }
}

}  // namespace
}  // namespace redis
