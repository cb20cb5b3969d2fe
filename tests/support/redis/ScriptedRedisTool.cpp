// The scripted server as a program, for tests that cannot host it themselves
// (the end-to-end tests under Wine start it from their setup). It prints
// "port N" once it listens and serves until it is ended.
//   scripted-redis slow KEYS MS     KEYS keys (key:001 ...) on one SCAN page;
//                                   every answer goes MS milliseconds late
//   scripted-redis stall KEYS KEY   KEYS keys; MEMORY USAGE of KEY is never answered
//   scripted-redis endless          every SCAN gets the same page and a next cursor
//   scripted-redis silent           no server, two ports that never answer: "unreachable N"
//                                   never completes a connect, "port N" accepts and says nothing
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "redis/LetterCase.h"
#include "support/redis/ScriptedServer.h"
#include "support/redis/SilentPort.h"

namespace {

using redis_test::Action;
using redis_test::Request;

std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "key:%03d", i);
        keys.emplace_back(name);
    }
    return keys;
}

std::string Page(const std::string& cursor, const std::vector<std::string>& keys) {
    std::vector<std::string> encoded;
    for (const std::string& key : keys) encoded.push_back(redis_test::Bulk(key));
    return redis_test::ArrayOf({redis_test::Bulk(cursor), redis_test::ArrayOf(encoded)});
}

// The listing's three questions: a page, a size, an expiry (none).
std::optional<Action> Answer(const Request& r, const std::vector<std::string>& keys, const std::string& cursor) {
    const std::string command = redis::AsciiUpperCase(r[0]);
    if (command == "SCAN") return Action::Send(Page(cursor, keys));
    if (command == "MEMORY") return Action::Send(redis_test::Integer(100));
    if (command == "PEXPIRETIME") return Action::Send(redis_test::Integer(-1));
    return std::nullopt;
}

int Usage() {
    std::fprintf(stderr, "usage: scripted-redis slow KEYS MS | stall KEYS KEY | endless | silent\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    if (mode == "silent" && argc == 2) {
        const redis_test::SilentPort unreachable(redis_test::SilentPort::Kind::NeverAccepts);
        const redis_test::SilentPort mute(redis_test::SilentPort::Kind::SaysNothing);
        std::printf("unreachable %d\nport %d\n", unreachable.Port(), mute.Port());
        std::fflush(stdout);
        for (;;) ::pause();
    }
    redis_test::Script script;
    if (mode == "slow" && argc == 4) {
        const auto keys = Keys(std::atoi(argv[2]));
        const std::chrono::milliseconds delay(std::atoi(argv[3]));
        script = [keys, delay](const Request& r) -> std::optional<Action> {
            std::optional<Action> action = Answer(r, keys, "0");
            if (!action) action = redis_test::ScriptedServer::StandardAnswer(r);
            action->delay = delay;
            return action;
        };
    } else if (mode == "stall" && argc == 4) {
        const auto keys = Keys(std::atoi(argv[2]));
        const std::string stalled = argv[3];
        script = [keys, stalled](const Request& r) -> std::optional<Action> {
            if (redis::AsciiUpperCase(r[0]) == "MEMORY" && r.size() > 2 && r[2] == stalled) return Action::Stall();
            return Answer(r, keys, "0");
        };
    } else if (mode == "endless" && argc == 2) {
        const auto keys = Keys(250);
        script = [keys](const Request& r) { return Answer(r, keys, "1"); };
    } else {
        return Usage();
    }
    redis_test::ScriptedServer server(script);
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    for (;;) ::pause();
}
