#include "redis/ServerSession.h"

#include "base/WhiteSpace.h"
#include "redis/ClientWork.h"
#include "redis/RedisErrors.h"
#include "redis/SecretMask.h"
#include "redis/SessionCore.h"

namespace redis {

namespace {

// The proxies in front of many servers offer neither server commands nor databases.
bool IsMultiplexingProxy(ProxyKind kind) { return kind != ProxyKind::None; }

// Sends one command whose reply completes an Async through the session's
// executor; read turns an ordinary reply into the result (or throws a
// ServerConnectionError). An error reply fails it with ServerReplyError.
template <class T, class Read>
Async<T> SendCommand(const std::shared_ptr<SessionCore>& core, const std::shared_ptr<Connection>& connection,
                     int database, std::string_view command, std::vector<std::string> arguments,
                     std::chrono::milliseconds timeout, std::string request, Read read) {
    AsyncSource<T> source(core->CompletionExecutor());
    Async<T> result(source);
    connection->Send(command, std::move(arguments), database, timeout,
                     [source, read, request = std::move(request)](std::exception_ptr failure, Reply reply) mutable {
                         if (!failure && reply.IsError())
                             failure = std::make_exception_ptr(ServerReplyError(std::move(reply).Text()));
                         if (failure) {
                             source.SetError(std::move(failure));
                             return;
                         }
                         try {
                             source.SetValue(read(std::move(reply), request));
                         } catch (const ServerConnectionError&) {
                             source.SetError(std::current_exception());
                         }
                     });
    return result;
}

// A command about one key, on any connection of the session; a key without a
// name is refused before anything is sent.
template <class T, class Read>
Async<T> SendKeyCommand(const std::shared_ptr<SessionCore>& core, int database, const char* command,
                        const std::optional<Bytes>& key, Read read) {
    if (!key) throw ArgumentError("A null key is not valid in this context");
    return SendCommand<T>(core, core->AnyConnection(command), database, command, {*key}, core->AsyncTimeout(),
                          std::string(command) + " " + *key, std::move(read));
}

ServerConnectionError Unexpected(const std::string& request, const Reply& reply) {
    return ServerConnectionError("Unexpected response to " + request + ": " + reply.Describe());
}

}  // namespace

Server::Server(std::shared_ptr<SessionCore> core, std::size_t index) : core_(std::move(core)), index_(index) {}

const Endpoint& Server::EndPoint() const { return core_->Endpoints()[index_]; }

Async<Reply> Server::ExecuteAsync(std::string_view command, const std::vector<Bytes>& arguments) {
    return SendCommand<Reply>(
        core_, core_->ConnectionOf(index_, command), core_->Configuration().EffectiveDefaultDatabase(), command,
        arguments, core_->SyncTimeout(), std::string(command), [](Reply reply, const std::string&) { return reply; });
}

Reply Server::Execute(std::string_view command, const std::vector<Bytes>& arguments) {
    auto connection = core_->ConnectionOf(index_, command);
    Reply reply = connection->Execute(command, arguments, core_->Configuration().EffectiveDefaultDatabase(),
                                      core_->SyncTimeout());
    if (reply.IsError()) throw ServerReplyError(std::move(reply).Text());
    return reply;
}

Database::Database(std::shared_ptr<SessionCore> core, int number) : core_(std::move(core)), number_(number) {}

Async<std::optional<UtcMilliseconds>> Database::KeyExpireTimeAsync(const std::optional<Bytes>& key) {
    return SendKeyCommand<std::optional<UtcMilliseconds>>(
        core_, number_, "PEXPIRETIME", key, [](Reply reply, const std::string& request) {
            // Below 0: no expiry (-1) or no key (-2).
            if (reply.IsNil() || (reply.IsInteger() && reply.Integer() < 0)) return std::optional<UtcMilliseconds>();
            if (!reply.IsInteger()) throw Unexpected(request, reply);
            return std::optional(UtcMilliseconds(std::chrono::milliseconds(reply.Integer())));
        });
}

Async<std::optional<Bytes>> Database::StringGetAsync(const std::optional<Bytes>& key) {
    return SendKeyCommand<std::optional<Bytes>>(
        core_, number_, "GET", key, [](Reply reply, const std::string& request) {
            if (reply.IsNil()) return std::optional<Bytes>();
            const auto type = reply.Type();
            if (type != ReplyType::BulkString && type != ReplyType::SimpleString && type != ReplyType::VerbatimString)
                throw Unexpected(request, reply);
            return std::optional<Bytes>(std::move(reply).Text());
        });
}

ServerSession::ServerSession(std::shared_ptr<SessionCore> core) : core_(std::move(core)) {}

ServerSession::~ServerSession() { Close(); }

Server ServerSession::SelectServer(std::string_view addressText) {
    const auto unparsable = [&] {
        return ConfigurationError("The specified host and port could not be parsed: " + MaskSecrets(addressText));
    };
    // The text names a server as the address box does: read as a configuration.
    if (base::TrimWhiteSpace(addressText).empty()) throw unparsable();
    const ConnectionConfiguration named = ConnectionConfiguration::Parse(addressText);
    const bool sameService = core_->ThroughSentinels() && named.serviceName == core_->Configuration().serviceName;
    if (!sameService && named.endpoints.size() != 1) throw unparsable();
    const ProxyKind proxy = core_->Configuration().EffectiveProxy();
    if (IsMultiplexingProxy(proxy))
        throw ConfigurationError("The server API is not available via " + std::string(ProxyKindName(proxy)));
    // The sentinels named the service's primary: the session's one server.
    if (sameService) return Server(core_, 0);
    const Endpoint endpoint = SessionCore::WithDefaultPort(named, named.endpoints.front());
    const auto& endpoints = core_->Endpoints();
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        if (endpoints[i] == endpoint) return Server(core_, i);
    throw ConfigurationError("The specified endpoint is not defined");
}

Database ServerSession::DefaultDatabase() {
    const int number = core_->Configuration().EffectiveDefaultDatabase();
    const ProxyKind proxy = core_->Configuration().EffectiveProxy();
    if (number != 0 && IsMultiplexingProxy(proxy))
        throw ConfigurationError(std::string(ProxyKindName(proxy)) + " only supports database 0");
    return Database(core_, number);
}

void ServerSession::Close() noexcept { core_->Close(); }

Async<std::shared_ptr<ServerSession>> OpenServerSession(std::string_view addressText, Executor executor) {
    ConnectionConfiguration configuration = ConnectionConfiguration::Parse(addressText);
    ApplyConnectionOptions(configuration);
    if (configuration.endpoints.empty()) throw ConfigurationError("No endpoints specified");

    AsyncSource<std::shared_ptr<ServerSession>> source(executor);
    Async<std::shared_ptr<ServerSession>> result(source);
    // The thread ends within the connect time-out, or at once at the client's
    // stop, with the open session or its failure; nobody waits for it here.
    const ClientThread opening([configuration = std::move(configuration), executor = std::move(executor),
                                source]() mutable {
        try {
            source.SetValue(std::make_shared<ServerSession>(SessionCore::Connect(configuration, std::move(executor))));
        } catch (...) {
            source.SetError(std::current_exception());
        }
    });
    return result;
}

}  // namespace redis
