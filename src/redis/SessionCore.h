// What the handles of one session share: the configuration, one connection per
// server, the periodic check that fails overdue awaited requests, and closing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "redis/Async.h"
#include "redis/ClientWork.h"
#include "redis/Connection.h"
#include "redis/ConnectionConfiguration.h"

namespace redis {

class SessionCore : public std::enable_shared_from_this<SessionCore> {
public:
    // Connects to the configuration's endpoints (at least one) as it says:
    // default ports, attempts one after the other with a growing pause, one
    // clock bounded by the connect time-out; with serviceName, to the primary
    // that the endpoints (sentinels) name. Throws ConfigurationError or
    // ServerConnectionError.
    static std::shared_ptr<SessionCore> Connect(const ConnectionConfiguration& configuration, Executor executor);
    ~SessionCore();

    const ConnectionConfiguration& Configuration() const { return configuration_; }
    const Executor& CompletionExecutor() const { return executor_; }
    std::chrono::milliseconds SyncTimeout() const { return syncTimeout_; }
    std::chrono::milliseconds AsyncTimeout() const { return asyncTimeout_; }

    // The servers, keyed by their endpoints with the default ports filled in;
    // through sentinels, the one primary they named.
    const std::vector<Endpoint>& Endpoints() const { return endpoints_; }
    bool ThroughSentinels() const;
    // The connection of one server, or of the first usable one. Throws
    // ServerConnectionError when there is none (or the session is closed).
    std::shared_ptr<Connection> ConnectionOf(std::size_t server, std::string_view command) const;
    std::shared_ptr<Connection> AnyConnection(std::string_view command) const;

    // Marks the session closed and returns at once: healthy connections are
    // sent QUIT, and the periodic check lets them go once every QUIT is
    // answered or the synchronous time-out has passed; the others go at once.
    // The client's stop (StopAllClientWork) ends the check, and with it the
    // session, at once and without QUIT, whether closed or not.
    void Close() noexcept;

    // The port of an endpoint written without one, as the session fills it in.
    static Endpoint WithDefaultPort(const ConnectionConfiguration& configuration, Endpoint endpoint);
    // With a service name the endpoints are sentinels.
    static bool IsSentinelConfiguration(const ConnectionConfiguration& configuration);

    SessionCore(ConnectionConfiguration configuration, Executor executor, std::vector<Endpoint> endpoints,
                std::vector<std::shared_ptr<Connection>> connections);

private:
    void CheckOverdue();
    void QuitEnded();

    const ConnectionConfiguration configuration_;
    const Executor executor_;
    const std::chrono::milliseconds syncTimeout_, asyncTimeout_;
    const std::vector<Endpoint> endpoints_;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;  // one per endpoint; null: none; guarded
    bool closed_ = false;                                   // guarded
    std::vector<std::shared_ptr<Connection>> quitting_;     // sent QUIT at Close; guarded
    std::size_t quitsOutstanding_ = 0;                      // guarded
    Clock::time_point quitDeadline_;                        // guarded
    std::condition_variable_any stop_;                      // wakes the check
    ClientThread checker_;                                  // guarded
};

}  // namespace redis
