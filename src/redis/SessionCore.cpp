#include "redis/SessionCore.h"

#include <algorithm>
#include <cctype>
#include <future>

#include "platform/Service.h"

namespace redis {

namespace {

using std::chrono::milliseconds;

ConnectionSettings SettingsFor(const ConnectionConfiguration& configuration, const Endpoint& endpoint) {
    ConnectionSettings settings;
    settings.endpoint = endpoint;
    // An empty value in the text means none, not an empty credential or name.
    const auto given = [](const std::optional<std::string>& value) {
        return value && !value->empty() ? value : std::nullopt;
    };
    settings.password = given(configuration.password);
    if (settings.password) settings.user = given(configuration.user);
    settings.clientName = given(configuration.name);
    settings.resp3 = configuration.protocol == Protocol::Resp3;
    // A proxy in front of many servers has no databases to switch to.
    settings.database =
        configuration.EffectiveProxy() == ProxyKind::None ? configuration.EffectiveDefaultDatabase() : 0;
    if (configuration.version) settings.assumedVersion = *configuration.version;
    settings.keepAliveSeconds = configuration.keepAlive.value_or(0);
    settings.commandRenames = configuration.commandRenames;
    if (configuration.ssl.value_or(false)) {
        TlsSettings tls;
        tls.serverName = configuration.sslHost && !configuration.sslHost->empty() ? *configuration.sslHost
                                                                                   : endpoint.host;
        tls.protocols = configuration.sslProtocols.value_or(std::vector<std::string>{});
        tls.checkRevocation = configuration.checkCertificateRevocation.value_or(true);
        settings.tls = std::move(tls);
    }
    return settings;
}

std::string Trimmed(std::string text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

// The inner working that a later version of the client will have; until then
// a configuration that needs it does not connect at all.
void RefuseUnsupported(const ConnectionConfiguration& configuration) {
    if (configuration.serviceName)
        throw ServerConnectionError("Sentinel connections (serviceName) are not supported by this client");
    if (configuration.tunnel && !configuration.tunnel->empty())
        throw ServerConnectionError("HTTP tunnels (tunnel) are not supported by this client");
}

// Why the connect failed: an authentication failure with its kind and message
// when there was one, else the retry hint; then the last attempt's error.
std::string ConnectFailureMessage(const std::exception_ptr& authentication, const std::string& lastError) {
    std::string message = "It was not possible to connect to the redis server(s).";
    if (authentication) {
        message +=
            " There was an authentication failure; check that passwords (or client certificates) are "
            "configured correctly: (";
        try {
            std::rethrow_exception(authentication);
        } catch (const std::exception& e) {
            message.append(base::KindNameOf(e)).append(") ").append(e.what());
        }
    } else {
        message +=
            " Connecting is not possible right now; with abortConnect=false the client would go on retrying "
            "until it can connect.";
    }
    if (!lastError.empty()) message.append(" ").append(Trimmed(lastError));
    return message;
}

}  // namespace

SessionCore::SessionCore(ConnectionConfiguration configuration, Executor executor, std::vector<Endpoint> endpoints)
    : configuration_(std::move(configuration)),
      executor_(std::move(executor)),
      syncTimeout_(configuration_.EffectiveSyncTimeoutMs()),
      asyncTimeout_(configuration_.EffectiveAsyncTimeoutMs()),
      endpoints_(std::move(endpoints)),
      connections_(endpoints_.size()) {}

SessionCore::~SessionCore() { Close(); }

std::shared_ptr<SessionCore> SessionCore::Connect(const ConnectionConfiguration& configuration, Executor executor) {
    std::vector<Endpoint> endpoints = configuration.endpoints;
    // A local socket has no port: it keeps 0, so that its own text selects it.
    for (auto& endpoint : endpoints)
        if (endpoint.port == 0 && endpoint.kind != EndpointKind::Socket) endpoint.port = configuration.DefaultPort();
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        for (std::size_t j = i + 1; j < endpoints.size(); ++j)
            if (endpoints[i] == endpoints[j]) throw ConfigurationError("EndPoints must be unique");
    RefuseUnsupported(configuration);
    TransportFactory& factory = platform::Service<TransportFactory>::Get();

    auto core = std::make_shared<SessionCore>(configuration, std::move(executor), endpoints);
    // One clock for every attempt: the connect time-out bounds them all.
    const auto deadline = Clock::now() + milliseconds(configuration.EffectiveConnectTimeoutMs());
    const int attempts = std::max(1, configuration.EffectiveConnectRetry());
    std::exception_ptr authentication;
    std::string lastError;
    bool usable = false;
    for (int attempt = 0; attempt < attempts && !usable; ++attempt) {
        std::vector<std::future<std::shared_ptr<Connection>>> opening;
        for (const auto& endpoint : endpoints) {
            opening.push_back(std::async(std::launch::async, [&configuration, &factory, &endpoint, deadline] {
                return Connection::Open(SettingsFor(configuration, endpoint), factory, deadline);
            }));
        }
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            try {
                core->connections_[i] = opening[i].get();
                usable = true;
            } catch (const AuthenticationFailure& e) {
                authentication = e.Inner();
                lastError = e.what();
            } catch (const std::exception& e) {
                lastError = e.what();
            }
        }
        if (Clock::now() >= deadline) break;
    }
    if (!usable) throw ServerConnectionError(ConnectFailureMessage(authentication, lastError));
    // The check holds the core until Close stops it, which the session's
    // owner always reaches (ServerSession closes on destruction).
    std::lock_guard lock(core->mutex_);
    core->checker_ = std::thread([core] { core->CheckOverdue(); });
    core->checkerId_ = core->checker_.get_id();
    return core;
}

void SessionCore::CheckOverdue() {
    const auto period = std::clamp(std::min(asyncTimeout_, syncTimeout_) / 10, milliseconds(10), milliseconds(1000));
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, period, [&] { return closed_; })) {
        auto connections = connections_;
        lock.unlock();
        const auto now = Clock::now();
        for (const auto& connection : connections)
            if (connection) connection->FailOverdue(now);
        connections.clear();
        lock.lock();
    }
    // Closed: the connections sent QUIT go once it is answered, or at the deadline.
    stop_.wait_until(lock, quitDeadline_, [&] { return quitsOutstanding_ == 0; });
    std::vector<std::shared_ptr<Connection>> quitting = std::move(quitting_);
    lock.unlock();
    for (const auto& connection : quitting) connection->Shutdown();
    quitting.clear();
    lock.lock();
    checkerEnded_ = true;
    checkerEnd_.notify_all();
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
        std::thread checker;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            closed_ = true;
            connections.swap(connections_);
            connections_.resize(connections.size());
            checker = std::move(checker_);
            quitDeadline_ = Clock::now() + syncTimeout_;
        }
        // The check ends by itself once the connections have gone; it holds
        // the core until then. Without it nothing would end a QUIT's wait.
        const bool checking = checker.joinable();
        if (checking) checker.detach();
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

void SessionCore::Abandon() noexcept {
    try {
        std::vector<std::shared_ptr<Connection>> connections;
        std::thread checker;
        {
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
            connections_.resize(connections.size());
            connections.insert(connections.end(), quitting_.begin(), quitting_.end());
            quitting_.clear();
            quitsOutstanding_ = 0;
            closed_ = true;
            checker = std::move(checker_);
        }
        if (checker.joinable()) checker.detach();
        stop_.notify_all();
        for (const auto& connection : connections)
            if (connection) connection->ShutdownAndWait();
        // The check ends as soon as it wakes; wait for it unless this is it.
        std::unique_lock lock(mutex_);
        if (checkerId_ == std::thread::id() || checkerId_ == std::this_thread::get_id()) return;
        checkerEnd_.wait(lock, [&] { return checkerEnded_; });
    } catch (...) {
        // Abandoning never fails its caller.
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
