// One connection to one server: a transport, a writer under a mutex, a FIFO of
// pending requests and a reader thread that completes the oldest with each
// reply. A request that times out keeps its place, so its late reply is read
// and dropped, never handed to the next request.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis/Async.h"
#include "redis/ClientWork.h"
#include "redis/ConnectionConfiguration.h"
#include "redis/Endpoint.h"
#include "redis/HttpTunnel.h"
#include "redis/RedisErrors.h"
#include "redis/Reply.h"
#include "redis/Tls.h"
#include "redis/Transport.h"

namespace redis {

// What a connection needs to know; the session fills it from the configuration.
struct ConnectionSettings {
    Endpoint endpoint;  // its port filled in
    std::optional<std::string> user, password, clientName;
    bool resp3 = false;
    int database = 0;
    ServerVersion assumedVersion{4, 0, 0, 0};  // when the server does not tell
    int keepAliveSeconds = 0;
    std::optional<TlsSettings> tls;   // set: the stream runs TLS, never plain text
    std::optional<HttpProxy> tunnel;  // set: the stream goes through this HTTP proxy
    // The handshake checks that the server is a primary (one a sentinel named).
    bool confirmPrimary = false;
    // Command (upper case) -> the name to send instead; "" disables the command.
    std::map<std::string, std::string> commandRenames;

    // False for a command the configuration disabled (renamed to "").
    bool IsAvailable(std::string_view command) const;
    // The name the command goes out under. Throws ConfigurationError for a
    // disabled command.
    std::string WireName(std::string_view command) const;
};

// The server demanded or refused credentials during the handshake; Inner() is
// the server's error reply as a ServerReplyError.
CORVANE_FAILURE_KIND(AuthenticationFailure, ServerConnectionError);

// Runs once per request: with the failure, or with the reply (an error reply too).
using Completion = std::function<void(std::exception_ptr failure, Reply reply)>;

class PendingRequest;

class Connection {
public:
    static constexpr int anyDatabase = -1;

    // Connects (through the tunnel, then TLS, as the settings say) and runs the
    // handshake, all before the deadline. Throws AuthenticationFailure, TlsError,
    // or ServerConnectionError for anything else; each message names the endpoint.
    static std::shared_ptr<Connection> Open(const ConnectionSettings& settings, TransportFactory& factory,
                                            Clock::time_point deadline);
    ~Connection();  // shuts down; pending requests fail
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Endpoint& EndPoint() const;
    ServerVersion Version() const;  // as the handshake learned it, or the assumed one
    bool IsConnected() const;
    // Connected, and no request on it has timed out: a stalled peer is not
    // asked anything more, not even to quit.
    bool IsHealthy() const;
    // False for a command the configuration disabled (renamed to "").
    bool IsAvailable(std::string_view command) const;

    // Queues a request on the given database (anyDatabase: wherever the
    // connection is). It times out after timeout: a waiter can expire it at its
    // deadline, and FailOverdue does so for everyone else. Throws
    // ConfigurationError, before sending anything, for a disabled command;
    // every other failure reaches the completion.
    std::shared_ptr<PendingRequest> Send(std::string_view command, std::vector<std::string> arguments, int database,
                                         std::chrono::milliseconds timeout, Completion complete);

    // Sends and waits on the calling thread. Error replies are returned as
    // replies; a time-out throws ServerTimeoutError, a lost connection
    // ServerConnectionError.
    Reply Execute(std::string_view command, std::vector<std::string> arguments, int database,
                  std::chrono::milliseconds timeout);

    // Fails with ServerTimeoutError every request whose time-out has passed.
    void FailOverdue(Clock::time_point now);

    // Ends the connection: pending requests fail, later ones fail at once.
    // The client's stop ends it the same way, its stream being shut down.
    void Shutdown() noexcept;
    // Shuts down and waits until the reader thread has ended (unless called
    // on it), so that no thread of the connection runs on afterwards.
    void ShutdownAndWait() noexcept;

    struct State;

private:
    explicit Connection(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    ClientThread reader_;
};

// One request in flight, as its sender sees it.
class PendingRequest {
public:
    // Completes the request with its ServerTimeoutError if it is still open.
    void Expire();

    struct Data;
    explicit PendingRequest(std::shared_ptr<Data> data) : data_(std::move(data)) {}

private:
    std::shared_ptr<Data> data_;
};

// Where a thread that waits (a handshake, a test, a tool; never the UI
// thread) receives one request's outcome.
class ReplySlot {
public:
    ReplySlot();
    Completion Completer() const;
    // Waits for the outcome; at the deadline the request is expired, so the
    // outcome is then its time-out. Throws the request's failure.
    Reply Wait(PendingRequest& request, Clock::time_point deadline);

private:
    AsyncSource<Reply> source_;
};

}  // namespace redis
