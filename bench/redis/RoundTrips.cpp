// Round trips per second on one connection of a session: synchronous requests
// (PING, GET) and awaited ones (GET, PEXPIRETIME), each sent only after the
// previous reply is in, as the panel does. The server's port comes in
// CORVANE_REDIS_PORT (run-redis-bench starts the server).
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Service.h"
#include "posix/SocketTransport.h"
#include "redis/ServerSession.h"

namespace {

struct Setup {
    posix::SocketTransportFactory transports;
    std::string address;
    std::shared_ptr<redis::ServerSession> session;

    Setup() {
        platform::Service<redis::TransportFactory>::Install(&transports);
        const char* port = std::getenv("CORVANE_REDIS_PORT");
        address = "127.0.0.1:" + std::string(port ? port : "6379");
        session = redis::OpenServerSession(address, redis::InlineExecutor()).Get();
        session->SelectServer(address).Execute("SET", {"bench:key", std::string(64, 'v')});
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void SyncPing(benchmark::State& state) {
    auto server = Shared().session->SelectServer(Shared().address);
    for (auto _ : state) benchmark::DoNotOptimize(server.Execute("PING", {}));
    state.SetItemsProcessed(state.iterations());
}

void SyncGet(benchmark::State& state) {
    auto server = Shared().session->SelectServer(Shared().address);
    for (auto _ : state) benchmark::DoNotOptimize(server.Execute("GET", {"bench:key"}));
    state.SetItemsProcessed(state.iterations());
}

void AwaitedGet(benchmark::State& state) {
    auto db = Shared().session->DefaultDatabase();
    for (auto _ : state) benchmark::DoNotOptimize(db.StringGetAsync("bench:key").Get());
    state.SetItemsProcessed(state.iterations());
}

void AwaitedExpireTime(benchmark::State& state) {
    auto db = Shared().session->DefaultDatabase();
    for (auto _ : state) benchmark::DoNotOptimize(db.KeyExpireTimeAsync("bench:key").Get());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(SyncPing)->UseRealTime();
BENCHMARK(SyncGet)->UseRealTime();
BENCHMARK(AwaitedGet)->UseRealTime();
BENCHMARK(AwaitedExpireTime)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
