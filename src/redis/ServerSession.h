// One connection of the client, made for one button press: opened from the
// address text, used, closed. Servers and databases are handles into it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis/Async.h"
#include "redis/ConnectionConfiguration.h"
#include "redis/RedisErrors.h"
#include "redis/Reply.h"

namespace redis {

// A request refused before anything is sent, for an argument that cannot go
// to the server (a key without a name).
CORVANE_FAILURE_KIND(ArgumentError, base::Failure);

using Bytes = std::string;  // binary-safe key names and values
using UtcMilliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

class SessionCore;  // the connections, shared by the handles below

// Keys of one database, fetched page by page while they are read, synchronously.
class KeySequence {
public:
    // The next key, or nullopt after the last one. Throws the request's failure.
    std::optional<Bytes> Next();
    ~KeySequence();  // releases the sequence (an outstanding page is abandoned)
    KeySequence(KeySequence&&) noexcept;
    KeySequence& operator=(KeySequence&&) noexcept;

    class Impl;
    explicit KeySequence(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

class Server {
public:
    const Endpoint& EndPoint() const;
    // SCAN from cursor 0 with COUNT pageSize (one page ahead), or one KEYS * on
    // servers older than 2.8.0 or where SCAN is disabled.
    KeySequence Keys(int database, int pageSize);
    // A free-form command, waited for on the calling thread up to the synchronous time-out.
    Reply Execute(std::string_view command, const std::vector<Bytes>& arguments);

    Server(std::shared_ptr<SessionCore> core, std::size_t index);

private:
    std::shared_ptr<SessionCore> core_;
    std::size_t index_;
};

class Database {
public:
    int Number() const { return number_; }
    // PEXPIRETIME: below 0 or nil gives no expiry. A key without a name is refused before sending.
    Async<std::optional<UtcMilliseconds>> KeyExpireTimeAsync(const std::optional<Bytes>& key);
    // GET: the value's bytes, or nullopt for a missing key.
    Async<std::optional<Bytes>> StringGetAsync(const std::optional<Bytes>& key);

    Database(std::shared_ptr<SessionCore> core, int number);

private:
    std::shared_ptr<SessionCore> core_;
    int number_;
};

class ServerSession {
public:
    // The server that the text, read as an address text, names: its one
    // endpoint with the default port filled in, or, when the session reached
    // its server through sentinels, the primary of the same service (whatever
    // sentinels the text lists). ConfigurationError otherwise.
    Server SelectServer(std::string_view addressText);
    // The configuration's default database (0 when unset).
    Database DefaultDatabase();
    // QUIT on every established connection, waited for together up to the
    // synchronous time-out; never throws; a second call does nothing.
    void Close() noexcept;

    explicit ServerSession(std::shared_ptr<SessionCore> core);
    ~ServerSession();  // closes when the owner forgot to

private:
    std::shared_ptr<SessionCore> core_;
};

// Reads the text (errors thrown here, before any network activity), applies
// ApplyConnectionOptions, and connects off the calling thread; the result
// completes through the executor.
Async<std::shared_ptr<ServerSession>> OpenServerSession(std::string_view addressText, Executor executor);

}  // namespace redis
