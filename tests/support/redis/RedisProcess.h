// A redis-server of the test's own: a free loopback port (IPv4 and, where the
// machine has it, IPv6), a Unix socket, no persistence; stopped on destruction.
// Command talks to it over a plain socket of its own, apart from the client
// under test, to seed data and read the server's state. It can serve TLS
// only, or run as a sentinel.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "redis/Reply.h"

namespace redis_test {

// The files of a TLS server (tests/support/tls/make-test-pki makes them).
struct TlsFiles {
    std::string certificate, key, authority;
};

// A sentinel watching the primary on a loopback port under a service name.
struct SentinelOf {
    int primaryPort;
    std::string serviceName = "mymaster";
    std::string primaryPassword{};   // what the sentinel gives the primary
    std::string sentinelPassword{};  // what the sentinel demands of its clients
};

class RedisProcess {
public:
    // Extra arguments go to redis-server as they stand ("--requirepass", "secret").
    explicit RedisProcess(std::vector<std::string> extraArguments = {});
    // TLS only on the port; the Unix socket stays plain, and Command uses it.
    RedisProcess(std::vector<std::string> extraArguments, const TlsFiles& tls);
    explicit RedisProcess(const SentinelOf& primary);
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    int Port() const { return port_; }
    const std::string& SocketPath() const { return socketPath_; }
    // The server's own log (redis.log in its folder).
    std::string LogPath() const { return directory_ + "/redis.log"; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Sends the requests in one go on a fresh connection (after AUTH with
    // password when given) and returns their replies in order.
    std::vector<redis::Reply> Pipeline(const std::vector<std::vector<std::string>>& requests,
                                       const std::string& password = {}) const;
    redis::Reply Command(const std::vector<std::string>& request, const std::string& password = {}) const;

private:
    const std::string& MakeDirectory();
    // leading: what comes before the options (a sentinel's configuration file).
    void Start(const std::vector<std::string>& leading, const std::vector<std::string>& ports,
               const std::vector<std::string>& extraArguments);

    bool commandsThroughSocket_ = false;
    std::string directory_;
    std::string socketPath_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace redis_test
