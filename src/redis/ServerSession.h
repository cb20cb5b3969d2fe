// One connection of the client, made for one button press: opened from the
// address text, used, closed. Servers and databases are handles into it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// One page of keys: views into the reply that carried them, which the page
// holds (one buffer for all its keys' bytes). Every key is a bulk string.
class KeyPage {
public:
    std::size_t size() const noexcept { return keys_.size(); }
    bool empty() const noexcept { return keys_.empty(); }
    std::string_view operator[](std::size_t i) const { return keys_[i].TextView(); }
    // The heap the page holds, for measurements.
    std::size_t HeldBytes() const noexcept { return reply_->HeldBytes(); }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        Iterator() = default;
        explicit Iterator(ReplyElements::Iterator at) : at_(at) {}
        std::string_view operator*() const { return (*at_).TextView(); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        ReplyElements::Iterator at_;
    };
    Iterator begin() const noexcept { return Iterator(keys_.begin()); }
    Iterator end() const noexcept { return Iterator(keys_.end()); }

    // The keys of the aggregate at the reply's root, or of its second element
    // (a SCAN reply); ProtocolError for an element that is not a bulk string.
    // request names the request in messages.
    static KeyPage OfKeys(Reply reply, const std::string& request);
    static KeyPage OfScan(Reply reply, const std::string& request);

private:
    KeyPage(std::shared_ptr<const Reply> reply, ReplyElements keys);
    static KeyPage Checked(std::shared_ptr<const Reply> reply, ReplyView keys, const std::string& request);

    std::shared_ptr<const Reply> reply_;
    ReplyElements keys_;
};

// Keys of one database, fetched page by page while they are read: each page is
// awaited, and the next one is asked for as soon as a page has come in to a
// reader that waits for it (or, when it came first, as soon as it is taken):
// never more than one page ahead of the reader.
class KeySequence {
public:
    // The next page, or nullopt after the last one. A failure of the request
    // is thrown at the await. One page at a time: await each before asking again.
    Async<std::optional<KeyPage>> NextPage();
    ~KeySequence();  // releases the sequence (an outstanding page is abandoned)
    KeySequence(KeySequence&&) noexcept;
    KeySequence& operator=(KeySequence&&) noexcept;

    class Impl;
    explicit KeySequence(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> impl_;
};

class Server {
public:
    const Endpoint& EndPoint() const;
    // SCAN from cursor 0 with COUNT pageSize (one page ahead), or one KEYS * on
    // servers older than 2.8.0 or where SCAN is disabled. The first request
    // goes at once; its pages complete through the session's executor.
    KeySequence Keys(int database, int pageSize);
    // A free-form command, awaited; it times out after the synchronous
    // time-out. An error reply fails it with ServerReplyError.
    Async<Reply> ExecuteAsync(std::string_view command, const std::vector<Bytes>& arguments);
    // The same, waited for on the calling thread (tests and tools; never the UI thread).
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
    // Returns at once: every healthy connection is sent QUIT and let go once
    // it is answered (or at the synchronous time-out), off the calling thread;
    // a connection that failed or timed out is let go at once. Never throws;
    // a second call does nothing.
    void Close() noexcept;
    // Ends the session at once, without QUIT, and returns once none of its
    // threads runs any more (the plug-in is going away). Never throws.
    void Abandon() noexcept;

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
