#include "redis/Connection.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <span>

#include "redis/Handshake.h"
#include "redis/LetterCase.h"
#include "redis/RespReader.h"
#include "redis/RespWriter.h"
#include "redis/StreamOpening.h"

namespace redis {

namespace {

// One read takes at most this much: replies are small, values are not.
constexpr std::size_t readChunk = 64 * 1024;

}  // namespace

bool ConnectionSettings::IsAvailable(std::string_view command) const {
    const auto renamed = commandRenames.find(AsciiUpperCase(command));
    return renamed == commandRenames.end() || !renamed->second.empty();
}

std::string ConnectionSettings::WireName(std::string_view command) const {
    const auto renamed = commandRenames.find(AsciiUpperCase(command));
    if (renamed == commandRenames.end()) return std::string(command);
    if (renamed->second.empty())
        throw ConfigurationError("The command " + AsciiUpperCase(command) + " is disabled in the configuration");
    return renamed->second;
}

struct PendingRequest::Data {
    std::string command;  // as the caller named it, for messages
    std::string endpointName;
    std::weak_ptr<Connection::State> connection;
    std::chrono::milliseconds timeout;
    Clock::time_point deadline;
    std::atomic<bool> settled{false};
    Completion complete;

    // The first outcome wins; later ones (a late reply, a second time-out) are dropped.
    void Finish(std::exception_ptr failure, Reply reply) {
        if (settled.exchange(true)) return;
        const Completion run = std::move(complete);
        try {
            run(std::move(failure), std::move(reply));
        } catch (...) {
            // A completion that throws must not take the reader thread, and with
            // it every other request of the connection, down.
        }
    }

    std::exception_ptr TimeoutFailure() const {
        return std::make_exception_ptr(ServerTimeoutError("No reply to " + command + " from " + endpointName +
                                                          " within " + std::to_string(timeout.count()) + " ms"));
    }
};

struct Connection::State : std::enable_shared_from_this<Connection::State> {
    explicit State(const ConnectionSettings& s) : settings(s), name(s.endpoint.ToString()) {}

    const ConnectionSettings settings;
    const std::string name;  // the endpoint as messages show it
    std::unique_ptr<Transport> transport;
    ServerVersion version;  // set by the handshake, read-only afterwards

    // Held while a request is queued and written, so that the FIFO's order is the wire's.
    std::mutex writeMutex;
    int currentDatabase = 0;  // guarded by writeMutex

    std::mutex fifoMutex;
    std::deque<std::shared_ptr<PendingRequest::Data>> fifo;  // guarded by fifoMutex
    bool lost = false;                                       // guarded by fifoMutex
    std::string lossMessage;                                 // guarded by fifoMutex
    std::atomic<bool> closing{false};
    std::atomic<bool> timedOut{false};  // a request went unanswered in time

    std::shared_ptr<PendingRequest::Data> NewRequest(std::string command, std::chrono::milliseconds timeout,
                                                     Clock::time_point deadline, Completion complete) {
        auto request = std::make_shared<PendingRequest::Data>();
        request->command = std::move(command);
        request->endpointName = name;
        request->connection = weak_from_this();
        request->timeout = timeout;
        request->deadline = deadline;
        request->complete = std::move(complete);
        return request;
    }

    // Switches the connection to the database for the request. Should the
    // switch fail, the request after it would run on the wrong database: the
    // connection ends instead.
    std::shared_ptr<PendingRequest::Data> SelectRequest(const std::string& number,
                                                        const PendingRequest::Data& request) {
        return NewRequest("SELECT", request.timeout, request.deadline,
                          [weak = weak_from_this(), number](std::exception_ptr failure, Reply reply) {
                              if (!failure && !reply.IsError()) return;
                              if (auto owner = weak.lock())
                                  owner->Lose("SELECT " + number + " failed" + (failure ? "" : ": " + reply.Text()));
                          });
    }

    // Puts the requests (select may be null) at the back of the FIFO, unless
    // the connection is lost: then nothing is queued.
    bool Enqueue(const std::shared_ptr<PendingRequest::Data>& select,
                 const std::shared_ptr<PendingRequest::Data>& request) {
        std::lock_guard queue(fifoMutex);
        if (lost) return false;
        if (select) fifo.push_back(select);
        fifo.push_back(request);
        return true;
    }

    // The failure of a request that came once the connection was lost.
    std::exception_ptr NotSentFailure(const PendingRequest::Data& request) {
        std::lock_guard lock(fifoMutex);
        return std::make_exception_ptr(ServerConnectionError(lossMessage + "; " + request.command + " was not sent"));
    }

    // What became of a request handed to Write.
    struct Written {
        enum Outcome { Sent, NotSent, TimedOut, Failed } outcome;
        std::string failure = {};  // Failed: the transport's words
    };

    // Queues the request, behind a SELECT when it runs on another database, and
    // writes both, holding the write lock so that the FIFO's order is the
    // wire's. The caller acts on the outcome once the lock is let go: the
    // completions that run then may send again.
    Written Write(std::string_view wireName, std::span<const std::string> arguments, int database,
                  const std::shared_ptr<PendingRequest::Data>& request) {
        std::lock_guard writing(writeMutex);
        std::string wire;
        std::shared_ptr<PendingRequest::Data> select;
        if (database != Connection::anyDatabase && database != currentDatabase) {
            const std::string number = std::to_string(database);
            AppendRequest(wire, settings.WireName("SELECT"), std::span(&number, 1));
            select = SelectRequest(number, *request);
            currentDatabase = database;
        }
        AppendRequest(wire, wireName, arguments);
        if (!Enqueue(select, request)) return {Written::NotSent};
        try {
            transport->Send(wire, request->deadline);
        } catch (const ServerTimeoutError&) {
            return {Written::TimedOut};
        } catch (const std::exception& e) {
            return {Written::Failed, e.what()};
        }
        return {Written::Sent};
    }

    void ReadLoop() {
        std::string reason = "closed by the server";
        try {
            RespReader reader;
            std::vector<char> buffer(readChunk);
            for (;;) {
                const std::size_t received = transport->Receive(buffer.data(), buffer.size());
                if (received == 0) break;
                reader.Feed(std::string_view(buffer.data(), received));
                while (auto reply = reader.Next()) Deliver(std::move(*reply));
            }
        } catch (const std::bad_alloc&) {
            reason = "a reply needs more memory than is available";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        Lose(reason);
    }

    void Deliver(Reply reply) {
        if (reply.Type() == ReplyType::Push) return;  // out of band: it answers no request
        std::shared_ptr<PendingRequest::Data> oldest;
        {
            std::lock_guard lock(fifoMutex);
            if (fifo.empty()) throw ProtocolError("Protocol error: a reply came when no request was waiting");
            oldest = std::move(fifo.front());
            fifo.pop_front();
        }
        oldest->Finish(nullptr, std::move(reply));
    }

    // Ends the connection once; every request still waiting fails.
    void Lose(const std::string& reason) {
        std::deque<std::shared_ptr<PendingRequest::Data>> orphans;
        std::string message;
        {
            std::lock_guard lock(fifoMutex);
            if (!lost) {
                lost = true;
                lossMessage = closing ? "The connection to " + name + " was closed"
                                      : "The connection to " + name + " was lost: " + reason;
            }
            orphans.swap(fifo);
            message = lossMessage;
        }
        transport->Shutdown();
        for (const auto& request : orphans)
            request->Finish(std::make_exception_ptr(ServerConnectionError(message)), {});
    }
};

void PendingRequest::Expire() {
    if (const auto owner = data_->connection.lock()) owner->timedOut = true;
    data_->Finish(data_->TimeoutFailure(), {});
}

Connection::Connection(std::shared_ptr<State> state)
    : state_(std::move(state)), reader_([state = state_] { state->ReadLoop(); }) {}

Connection::~Connection() { ShutdownAndWait(); }

void Connection::ShutdownAndWait() noexcept {
    Shutdown();
    // The last owner can let go inside a completion, on the reader thread
    // itself, which keeps the state alive and ends by itself: Join returns there.
    reader_.Join();
}

std::shared_ptr<Connection> Connection::Open(const ConnectionSettings& settings, TransportFactory& factory,
                                             Clock::time_point deadline) {
    auto state = std::make_shared<State>(settings);
    try {
        state->transport = OpenStream(settings, factory, deadline);
        // The handshake owns the stream until it is done; the reader starts after it.
        StreamExchange exchange(*state->transport, settings, deadline);
        state->version = exchange.Handshake();
        exchange.EnsureNothingMore();
    } catch (const ConfigurationError&) {
        throw;
    } catch (...) {
        RethrowNamingEndpoint(state->name);
    }
    state->currentDatabase = settings.database;
    return std::shared_ptr<Connection>(new Connection(std::move(state)));
}

const Endpoint& Connection::EndPoint() const { return state_->settings.endpoint; }

ServerVersion Connection::Version() const { return state_->version; }

bool Connection::IsConnected() const {
    std::lock_guard lock(state_->fifoMutex);
    return !state_->lost;
}

bool Connection::IsHealthy() const { return IsConnected() && !state_->timedOut; }

bool Connection::IsAvailable(std::string_view command) const { return state_->settings.IsAvailable(command); }

std::shared_ptr<PendingRequest> Connection::Send(std::string_view command, std::vector<std::string> arguments,
                                                 int database, std::chrono::milliseconds timeout, Completion complete) {
    State& state = *state_;
    const std::string wireName = state.settings.WireName(command);
    const auto request = state.NewRequest(std::string(command), timeout, Clock::now() + timeout, std::move(complete));
    const State::Written written = state.Write(wireName, arguments, database, request);
    switch (written.outcome) {
        case State::Written::Sent:
            break;
        case State::Written::NotSent:
            request->Finish(state.NotSentFailure(*request), {});
            break;
        case State::Written::TimedOut:
            // Part of the request may have gone out: nothing after it can be trusted.
            request->Finish(request->TimeoutFailure(), {});
            state.timedOut = true;
            state.Lose("a request could not be sent in time");
            break;
        case State::Written::Failed:
            state.Lose("sending failed: " + written.failure);
            break;
    }
    return std::make_shared<PendingRequest>(request);
}

Reply Connection::Execute(std::string_view command, std::vector<std::string> arguments, int database,
                          std::chrono::milliseconds timeout) {
    ReplySlot slot;
    const auto deadline = Clock::now() + timeout;
    auto request = Send(command, std::move(arguments), database, timeout, slot.Completer());
    return slot.Wait(*request, deadline);
}

void Connection::FailOverdue(Clock::time_point now) {
    std::vector<std::shared_ptr<PendingRequest::Data>> overdue;
    {
        std::lock_guard lock(state_->fifoMutex);
        for (const auto& request : state_->fifo)
            if (request->deadline <= now && !request->settled) overdue.push_back(request);
    }
    if (!overdue.empty()) state_->timedOut = true;
    for (const auto& request : overdue) request->Finish(request->TimeoutFailure(), {});
}

void Connection::Shutdown() noexcept {
    state_->closing = true;
    state_->Lose("closed");
}

ReplySlot::ReplySlot() : source_(InlineExecutor()) {}

Completion ReplySlot::Completer() const {
    return [source = source_](std::exception_ptr failure, Reply reply) mutable {
        if (failure) {
            source.SetError(std::move(failure));
        } else {
            source.SetValue(std::move(reply));
        }
    };
}

Reply ReplySlot::Wait(PendingRequest& request, Clock::time_point deadline) {
    Async<Reply> outcome(source_);
    // At the deadline the request is expired, unless its reply is arriving right now.
    if (!outcome.WaitUntil(deadline)) request.Expire();
    return outcome.Get();
}

}  // namespace redis
