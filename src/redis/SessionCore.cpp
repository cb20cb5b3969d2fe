#include "redis/SessionCore.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/WhiteSpace.h"
#include "platform/Service.h"
#include "redis/ClientWork.h"
#include "redis/Sentinel.h"
#include "redis/SessionSettings.h"

namespace redis {

namespace {

using std::chrono::milliseconds;

// Attempts after a failed one wait a little longer each time, so that many
// attempts (connectRetry) neither hammer the server nor outlast the connect time-out.
constexpr milliseconds firstPause(20), longestPause(1000);

// Why the attempts failed: the last authentication failure (credentials the
// server refused, or TLS that did not verify) and the last error of all.
class ConnectFailures {
public:
    void Record(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AuthenticationFailure& e) {
            authentication_ = e.Inner();  // the server's own words
            last_ = e.what();
        } catch (const TlsError& e) {
            authentication_ = failure;
            last_ = e.what();
        } catch (const std::exception& e) {
            last_ = e.what();
        }
    }

    // An authentication failure with its kind and message (and its inner
    // error's, for TLS) when there was one, else the retry hint; then the last
    // error, unless that is the failure just quoted.
    std::string Message() const {
        std::string message = "It was not possible to connect to the redis server(s).";
        std::string quoted;
        if (authentication_) {
            message +=
                " There was an authentication failure; check that passwords (or client certificates) are "
                "configured correctly: ";
            try {
                std::rethrow_exception(authentication_);
            } catch (const std::exception& e) {
                quoted = e.what();
                message.append("(").append(base::KindNameOf(e)).append(") ").append(quoted);
                const auto* tls = dynamic_cast<const TlsError*>(&e);
                if (tls != nullptr && tls->Inner()) {
                    try {
                        std::rethrow_exception(tls->Inner());
                    } catch (const std::exception& inner) {
                        message.append(" (Inner - ").append(base::KindNameOf(inner)).append(") ").append(inner.what());
                    }
                }
            }
        } else {
            message +=
                " Connecting is not possible right now; with abortConnect=false the client would go on retrying "
                "until it can connect.";
        }
        if (!last_.empty() && last_ != quoted) message.append(" ").append(base::TrimWhiteSpace(last_));
        return message;
    }

private:
    std::exception_ptr authentication_;
    std::string last_;
};

// The servers one attempt left usable, with their endpoints.
struct Servers {
    std::vector<Endpoint> endpoints;
    std::vector<std::shared_ptr<Connection>> connections;  // one per endpoint; null: none
};

// Every endpoint at once, so that one that never answers holds up no other;
// the first on the calling thread, so that one endpoint needs no thread at all.
std::optional<Servers> ConnectDirectly(const ConnectionConfiguration& configuration,
                                       const std::vector<Endpoint>& endpoints, TransportFactory& factory,
                                       Clock::time_point deadline, ConnectFailures& failures) {
    Servers servers{endpoints, std::vector<std::shared_ptr<Connection>>(endpoints.size())};
    std::vector<std::exception_ptr> failed(endpoints.size());
    const auto open = [&](std::size_t i) {
        try {
            servers.connections[i] = Connection::Open(SettingsFor(configuration, endpoints[i]), factory, deadline);
        } catch (...) {
            failed[i] = std::current_exception();
        }
    };
    {
        std::vector<ClientThread> others;
        // They use this frame: each is joined before it is left, whichever way.
        const struct JoinedAtEnd {
            std::vector<ClientThread>& threads;
            ~JoinedAtEnd() {
                for (ClientThread& thread : threads) thread.Join();
            }
        } joined{others};
        others.reserve(endpoints.size());
        for (std::size_t i = 1; i < endpoints.size(); ++i) others.emplace_back([&open, i] { open(i); });
        open(0);
    }
    bool usable = false;
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        if (failed[i]) failures.Record(failed[i]);
        usable = usable || servers.connections[i] != nullptr;
    }
    if (!usable) return std::nullopt;
    return servers;
}

// The configuration's endpoints with their default ports; ConfigurationError when two are then equal.
std::vector<Endpoint> EndpointsToConnect(const ConnectionConfiguration& configuration) {
    std::vector<Endpoint> endpoints = configuration.endpoints;
    for (auto& endpoint : endpoints) endpoint = SessionCore::WithDefaultPort(configuration, endpoint);
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        for (std::size_t j = i + 1; j < endpoints.size(); ++j)
            if (endpoints[i] == endpoints[j]) throw ConfigurationError("EndPoints must be unique");
    return endpoints;
}

// The session's one server is the primary that the sentinels name.
std::optional<Servers> ConnectThroughSentinels(const ConnectionConfiguration& configuration,
                                               const std::vector<Endpoint>& sentinels, TransportFactory& factory,
                                               Clock::time_point deadline, ConnectFailures& failures) {
    try {
        Primary primary = ConnectToPrimary(configuration, sentinels, factory, deadline);
        return Servers{{primary.endpoint}, {std::move(primary.connection)}};
    } catch (...) {
        failures.Record(std::current_exception());
        return std::nullopt;
    }
}

}  // namespace

SessionCore::SessionCore(ConnectionConfiguration configuration, Executor executor, std::vector<Endpoint> endpoints,
                         std::vector<std::shared_ptr<Connection>> connections)
    : configuration_(std::move(configuration)),
      executor_(std::move(executor)),
      syncTimeout_(configuration_.EffectiveSyncTimeoutMs()),
      asyncTimeout_(configuration_.EffectiveAsyncTimeoutMs()),
      endpoints_(std::move(endpoints)),
      connections_(std::move(connections)) {
    connections_.resize(endpoints_.size());
}

SessionCore::~SessionCore() { Close(); }

Endpoint SessionCore::WithDefaultPort(const ConnectionConfiguration& configuration, Endpoint endpoint) {
    // A local socket has no port: it keeps 0, so that its own text selects it.
    if (endpoint.port == 0 && endpoint.kind != EndpointKind::Socket) endpoint.port = configuration.DefaultPort();
    return endpoint;
}

bool SessionCore::ThroughSentinels() const { return IsSentinelConfiguration(configuration_); }

bool SessionCore::IsSentinelConfiguration(const ConnectionConfiguration& configuration) {
    return configuration.serviceName && !configuration.serviceName->empty();
}

std::shared_ptr<SessionCore> SessionCore::Connect(const ConnectionConfiguration& configuration, Executor executor) {
    const std::vector<Endpoint> endpoints = EndpointsToConnect(configuration);
    TransportFactory& factory = platform::Service<TransportFactory>::Get();

    // One clock for every attempt: the connect time-out bounds them all,
    // pauses included. The attempts run one after the other on this thread,
    // and the client's stop ends them wherever they are.
    const auto deadline = Clock::now() + milliseconds(configuration.EffectiveConnectTimeoutMs());
    const std::stop_token stop = ClientStopToken();
    const int attempts = std::max(1, configuration.EffectiveConnectRetry());
    const bool sentinels = IsSentinelConfiguration(configuration);
    ConnectFailures failures;
    std::optional<Servers> servers;
    milliseconds pause = firstPause;
    for (int attempt = 1;; ++attempt) {
        servers = sentinels ? ConnectThroughSentinels(configuration, endpoints, factory, deadline, failures)
                            : ConnectDirectly(configuration, endpoints, factory, deadline, failures);
        if (servers || stop.stop_requested() || attempt >= attempts || Clock::now() >= deadline) break;
        if (!PauseUnlessStopped(std::min(deadline, Clock::now() + pause)) || Clock::now() >= deadline) break;
        pause = std::min(pause * 2, longestPause);
    }
    // Stopped: whatever the attempts made closes with them.
    if (stop.stop_requested()) throw ServerConnectionError("Connecting was stopped");
    if (!servers) throw ServerConnectionError(failures.Message());

    auto core = std::make_shared<SessionCore>(configuration, std::move(executor), std::move(servers->endpoints),
                                              std::move(servers->connections));
    // The check holds the core until Close or the client's stop ends it; the
    // session's owner always reaches Close (ServerSession closes on destruction).
    std::lock_guard lock(core->mutex_);
    core->checker_ = ClientThread([core] { core->CheckOverdue(); });
    return core;
}

void SessionCore::CheckOverdue() {
    const std::stop_token stop = ClientStopToken();
    const auto period = std::clamp(std::min(asyncTimeout_, syncTimeout_) / 10, milliseconds(10), milliseconds(1000));
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, stop, period, [&] { return closed_; }) && !stop.stop_requested()) {
        auto connections = connections_;
        lock.unlock();
        const auto now = Clock::now();
        for (const auto& connection : connections)
            if (connection) connection->FailOverdue(now);
        connections.clear();
        lock.lock();
    }
    // Closed: the connections sent QUIT go once it is answered, or at the deadline.
    stop_.wait_until(lock, stop, quitDeadline_, [&] { return quitsOutstanding_ == 0; });
    std::vector<std::shared_ptr<Connection>> ending = std::move(quitting_);
    if (stop.stop_requested()) {
        // The client's stop ends the session where it stands, without QUIT.
        closed_ = true;
        for (auto& connection : connections_)
            if (connection) ending.push_back(std::exchange(connection, nullptr));
    }
    lock.unlock();
    for (const auto& connection : ending) connection->Shutdown();
}

std::shared_ptr<Connection> SessionCore::ConnectionOf(std::size_t server, std::string_view command) const {
    std::lock_guard lock(mutex_);
    if (closed_) throw ServerConnectionError("The session is closed; " + std::string(command) + " was not sent");
    if (!connections_[server])
        throw ServerConnectionError("No connection to " + endpoints_[server].ToString() + " is available; " +
                                    std::string(command) + " was not sent");
    return connections_[server];
}

std::shared_ptr<Connection> SessionCore::AnyConnection(std::string_view command) const {
    std::lock_guard lock(mutex_);
    if (closed_) throw ServerConnectionError("The session is closed; " + std::string(command) + " was not sent");
    std::shared_ptr<Connection> lost;
    for (const auto& connection : connections_) {
        if (!connection) continue;
        if (connection->IsConnected()) return connection;
        if (!lost) lost = connection;
    }
    // None is usable: a lost one says why when it is asked to send.
    if (lost) return lost;
    throw ServerConnectionError("No connection is available; " + std::string(command) + " was not sent");
}

void SessionCore::Close() noexcept {
    try {
        std::vector<std::shared_ptr<Connection>> connections;
        bool checking = false;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            closed_ = true;
            connections.swap(connections_);
            connections_.resize(connections.size());
            // The check ends by itself once the connections have gone; it holds
            // the core until then. Without it nothing would end a QUIT's wait.
            checking = checker_.Started();
            quitDeadline_ = Clock::now() + syncTimeout_;
        }
        std::vector<std::shared_ptr<Connection>> quitting;
        for (auto& connection : connections) {
            if (!connection) continue;
            if (!checking || !connection->IsHealthy() || !connection->IsAvailable("QUIT")) {
                // Failed or stalled: nothing more is asked of it.
                connection->Shutdown();
                continue;
            }
            quitting.push_back(connection);
        }
        {
            std::lock_guard lock(mutex_);
            quitsOutstanding_ = quitting.size();
            quitting_ = quitting;
        }
        for (const auto& connection : quitting) {
            // The reply, a failure or the deadline: whichever comes first lets the connection go.
            connection->Send("QUIT", {}, Connection::anyDatabase, syncTimeout_,
                             [weak = weak_from_this(), connection = std::weak_ptr<Connection>(connection)](
                                 std::exception_ptr, Reply) {
                                 if (const auto ended = connection.lock()) ended->Shutdown();
                                 if (const auto core = weak.lock()) core->QuitEnded();
                             });
        }
        stop_.notify_all();
    } catch (...) {
        // Closing never fails its caller.
    }
}

void SessionCore::QuitEnded() {
    {
        std::lock_guard lock(mutex_);
        if (quitsOutstanding_ > 0) --quitsOutstanding_;
    }
    stop_.notify_all();
}

}  // namespace redis
