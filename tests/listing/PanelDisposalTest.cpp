// The panel's disposal, which comes as the plug-in goes away, while the client
// waits on the network in each of the ways it can: every wait ends at once,
// the disposal returns promptly, and afterwards none of the client's threads
// runs and nothing more reaches a server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "base/Utf.h"
#include "listing/ListingWorld.h"
#include "posix/OpenSslTls.h"
#include "redis/ClientWork.h"
#include "redis/LetterCase.h"
#include "support/redis/ScriptedServer.h"
#include "support/redis/SilentPort.h"

namespace listing_test {
namespace {

using redis::AsciiUpperCase;
using redis_test::Action;
using redis_test::ArrayOf;
using redis_test::Bulk;
using redis_test::Request;
using redis_test::ScriptedServer;
using redis_test::SilentPort;

// Time-outs longer than any test runs: only the stop can end these waits.
const std::string kPatient = ",connectTimeout=60000,syncTimeout=60000,asyncTimeout=60000";

// The shortest wait that the disposal must cut short is the pause of a second
// between two attempts: a disposal that takes half of that waited for its end.
constexpr auto kPrompt = std::chrono::milliseconds(500);

std::string At(int port) { return "127.0.0.1:" + std::to_string(port); }

// A server with one key that answers the listing's questions, but never the held command.
ScriptedServer ListingServerHolding(const std::string& held) {
    return ScriptedServer([held](const Request& r) -> std::optional<Action> {
        const std::string command = AsciiUpperCase(r[0]);
        if (command == held) return Action::Stall();
        if (command == "SCAN") return Action::Send(ArrayOf({Bulk("0"), ArrayOf({Bulk("k")})}));
        if (command == "MEMORY") return Action::Send(redis_test::Integer(100));
        if (command == "PEXPIRETIME") return Action::Send(redis_test::Integer(-1));
        return std::nullopt;
    });
}

bool AllEnded(const ScriptedServer& server) { return server.WaitForConnectionsEnded(server.ConnectionsAccepted()); }

class PanelDisposal : public ListingTest {
protected:
    posix::OpenSslTlsProvider tlsProvider;
    platform::ScopedService<redis::TlsProvider> tlsService{tlsProvider};
};

TEST_F(PanelDisposal, EndsEveryWaitOfTheClientAtOnce) {
    SilentPort unreachable(SilentPort::Kind::NeverAccepts);
    SilentPort mute(SilentPort::Kind::SaysNothing);
    SilentPort muteTls(SilentPort::Kind::SaysNothing);
    SilentPort muteProxy(SilentPort::Kind::SaysNothing);
    ScriptedServer sentinel([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "SENTINEL") return Action::Stall();
        return std::nullopt;
    });
    ScriptedServer refusing;  // every attempt fails at once, and a pause follows
    refusing.Greet(Action::Drop(redis_test::ErrorText("ERR max number of clients reached")));
    ScriptedServer quitUnanswered = ListingServerHolding("QUIT");
    ScriptedServer sizeUnanswered = ListingServerHolding("MEMORY");

    struct Case {
        const char* waitingFor;
        std::string address;
        std::function<bool()> waiting;        // the client is in that wait
        std::function<std::size_t()> heard;   // what the servers have had from the client
        std::function<bool()> letGo;          // the client has closed its connections
        std::chrono::milliseconds settle{0};  // into the wait, once it has begun
    };
    const auto requests = [](const ScriptedServer& server) { return [&server] { return server.Requests().size(); }; };
    const auto bytes = [](const SilentPort& port) { return [&port] { return port.BytesReceived(); }; };
    const auto closed = [](const SilentPort& port) { return [&port] { return port.WaitUntilAllClosed(); }; };
    const Case cases[] = {
        {"a connect to a port that never answers", At(unreachable.Port()) + kPatient,
         [&] { return unreachable.ConnectsWaiting() > 0; }, [] { return std::size_t{0}; },
         [&] { return unreachable.ConnectsWaiting() == 0; }},
        {"the handshake of a server that says nothing", At(mute.Port()) + kPatient,
         [&] { return mute.BytesReceived() > 0; }, bytes(mute), closed(mute)},
        {"a TLS handshake", At(muteTls.Port()) + ",ssl=true" + kPatient, [&] { return muteTls.BytesReceived() > 0; },
         bytes(muteTls), closed(muteTls)},
        {"an HTTP proxy's answer", "127.0.0.1:6379,tunnel=http://" + At(muteProxy.Port()) + kPatient,
         [&] { return muteProxy.BytesReceived() > 0; }, bytes(muteProxy), closed(muteProxy)},
        {"a sentinel's answer", At(sentinel.Port()) + ",serviceName=mymaster" + kPatient,
         [&] { return !sentinel.Requests("SENTINEL").empty(); }, requests(sentinel),
         [&] { return AllEnded(sentinel); }},
        {"the pause between two attempts", At(refusing.Port()) + ",connectRetry=1000" + kPatient,
         [&] { return refusing.ConnectionsEnded() >= 7; }, requests(refusing), [&] { return AllEnded(refusing); },
         std::chrono::milliseconds(100)},  // the seventh pause lasts a second
        {"a QUIT that is never answered", At(quitUnanswered.Port()) + kPatient,
         [&] { return !quitUnanswered.Requests("QUIT").empty(); }, requests(quitUnanswered),
         [&] { return AllEnded(quitUnanswered); }},
        {"a size that never comes", At(sizeUnanswered.Port()) + kPatient,
         [&] { return !sizeUnanswered.Requests("MEMORY").empty(); }, requests(sizeUnanswered),
         [&] { return AllEnded(sizeUnanswered); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitingFor);
        panel = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
        PressConnect(base::Utf8ToUtf16(c.address));
        RunUntil(c.waiting);
        std::this_thread::sleep_for(c.settle);
        EXPECT_GT(redis::RunningClientThreads(), 0u);
        const std::size_t heard = c.heard();
        const std::size_t rows = Table().RowCount();

        const auto start = std::chrono::steady_clock::now();
        panel->Dispose();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
        EXPECT_EQ(redis::RunningClientThreads(), 0u);
        EXPECT_TRUE(c.letGo());

        // What the stop completed resumes the run, which touches nothing.
        ui.Queue().RunPending();
        EXPECT_EQ(c.heard(), heard);
        EXPECT_EQ(Table().RowCount(), rows);
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

}  // namespace
}  // namespace listing_test
