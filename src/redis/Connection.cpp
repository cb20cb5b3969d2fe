#include "redis/Connection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>

#include "platform/Service.h"
#include "redis/LetterCase.h"
#include "redis/RespReader.h"
#include "redis/RespWriter.h"

namespace redis {

namespace {

// One read takes at most this much: replies are small, values are not.
constexpr std::size_t readChunk = 64 * 1024;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The server demanded credentials, or refused the ones it was given.
bool IsAuthenticationError(std::string_view text) {
    return StartsWith(text, "NOAUTH") || StartsWith(text, "WRONGPASS");
}

// "7.0.15", "6.2.6-rc1": up to four numbers before anything else.
std::optional<ServerVersion> ParseVersion(std::string_view text) {
    int parts[4] = {0, 0, 0, 0};
    int count = 0;
    std::size_t at = 0;
    while (count < 4 && at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        long value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000)
            value = value * 10 + (text[at++] - '0');
        parts[count++] = static_cast<int>(value);
        if (at >= text.size() || text[at] != '.') break;
        ++at;
    }
    if (count < 2) return std::nullopt;
    return ServerVersion{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<ServerVersion> VersionFromInfo(std::string_view info) {
    const std::string_view key = "redis_version:";
    const std::size_t at = info.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = info.substr(at + key.size());
    return ParseVersion(rest.substr(0, rest.find_first_of("\r\n")));
}

std::optional<ServerVersion> VersionFromHello(const Reply& hello) {
    const auto& fields = hello.Elements();  // a map in RESP3; keys and values alternate
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2)
        if (fields[i].Text() == "version") return ParseVersion(fields[i + 1].Text());
    return std::nullopt;
}

// The TLS handshake over the open stream; nothing is sent in plain text when
// the system has no TLS to offer.
std::unique_ptr<Transport> SecureStream(std::unique_ptr<Transport> stream, const TlsSettings& tls,
                                        Clock::time_point deadline) {
    if (!platform::Service<TlsProvider>::Installed())
        throw TlsError("TLS is not available on this system; nothing was sent");
    return platform::Service<TlsProvider>::Get().Secure(std::move(stream), tls, deadline);
}

}  // namespace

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


struct Connection::State {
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

    std::string WireName(std::string_view command) const {
        const auto renamed = settings.commandRenames.find(AsciiUpperCase(command));
        if (renamed == settings.commandRenames.end()) return std::string(command);
        if (renamed->second.empty())
            throw ConfigurationError("The command " + AsciiUpperCase(command) + " is disabled in the configuration");
        return renamed->second;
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
    std::lock_guard lock(readerMutex_);
    if (!reader_.joinable()) return;
    // The last owner can let go inside a completion, on the reader thread
    // itself; the thread keeps the state alive and ends by itself.
    if (reader_.get_id() == std::this_thread::get_id()) {
        reader_.detach();
    } else {
        reader_.join();
    }
}

std::shared_ptr<Connection> Connection::Open(const ConnectionSettings& settings, TransportFactory& factory,
                                             Clock::time_point deadline) {
    auto state = std::make_shared<State>(settings);
    try {
        state->transport = factory.Connect(settings.endpoint, {settings.keepAliveSeconds}, deadline);
        if (settings.tls) state->transport = SecureStream(std::move(state->transport), *settings.tls, deadline);
    } catch (const TlsError& e) {
        throw TlsError(state->name + ": " + e.what(), e.Inner());
    } catch (const ServerTimeoutError&) {
        throw ServerConnectionError(state->name + ": the handshake did not finish within the connect time-out");
    } catch (const ServerConnectionError& e) {
        throw ServerConnectionError(state->name + ": " + e.what());
    }
    std::shared_ptr<Connection> connection(new Connection(state));
    try {
        connection->Handshake(settings, deadline);
    } catch (const ServerTimeoutError&) {
        throw ServerConnectionError(state->name + ": the handshake did not finish within the connect time-out");
    }
    return connection;
}

void Connection::Handshake(const ConnectionSettings& settings, Clock::time_point deadline) {
    State& state = *state_;
    const auto call = [&](std::string_view command, std::vector<std::string> arguments) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        return Execute(command, std::move(arguments), anyDatabase, std::max(left, std::chrono::milliseconds(1)));
    };
    const auto refused = [&](const Reply& reply) {
        return AuthenticationFailure(state.name + ": the server refused the connection's credentials",
                                     std::make_exception_ptr(ServerReplyError(reply.Text())));
    };

    std::optional<ServerVersion> told;
    bool authenticated = false;
    if (settings.resp3) {
        std::vector<std::string> arguments = {"3"};
        if (settings.password)
            arguments.insert(arguments.end(), {"AUTH", settings.user.value_or("default"), *settings.password});
        const Reply hello = call("HELLO", std::move(arguments));
        if (!hello.IsError()) {
            told = VersionFromHello(hello);
            authenticated = true;
        } else if (IsAuthenticationError(hello.Text())) {
            throw refused(hello);
        }
        // Any other refusal is a server without RESP3: it goes on in RESP2.
    }
    if (!authenticated && settings.password) {
        std::vector<std::string> arguments;
        if (settings.user) arguments.push_back(*settings.user);
        arguments.push_back(*settings.password);
        const Reply auth = call("AUTH", std::move(arguments));
        if (auth.IsError()) throw refused(auth);
    }

    // The rest in one round trip. Only SELECT must succeed: a name or a version
    // that the server keeps to itself (an ACL, say) costs nothing.
    struct Step {
        std::string command;
        std::vector<std::string> arguments;
        bool required;
    };
    std::vector<Step> steps;
    if (settings.clientName) steps.push_back({"CLIENT", {"SETNAME", *settings.clientName}, false});
    if (settings.database != 0) steps.push_back({"SELECT", {std::to_string(settings.database)}, true});
    if (!told && IsAvailable("INFO")) steps.push_back({"INFO", {"server"}, false});
    std::vector<std::pair<ReplySlot, std::shared_ptr<PendingRequest>>> sent;
    const auto timeout =
        std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()), std::chrono::milliseconds(1));
    for (auto& step : steps) {
        ReplySlot slot;
        auto request = Send(step.command, std::move(step.arguments), anyDatabase, timeout, slot.Completer());
        sent.emplace_back(std::move(slot), std::move(request));
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Reply reply = sent[i].first.Wait(*sent[i].second, deadline);
        if (reply.IsError()) {
            if (IsAuthenticationError(reply.Text())) throw refused(reply);
            if (steps[i].required)
                throw ServerConnectionError(state.name + ": " + steps[i].command + " failed: " + reply.Text());
        } else if (steps[i].command == "INFO") {
            told = VersionFromInfo(reply.Text());
        }
    }
    state.version = told.value_or(settings.assumedVersion);
    std::lock_guard lock(state.writeMutex);
    state.currentDatabase = settings.database;
}

const Endpoint& Connection::EndPoint() const { return state_->settings.endpoint; }

ServerVersion Connection::Version() const { return state_->version; }

bool Connection::IsConnected() const {
    std::lock_guard lock(state_->fifoMutex);
    return !state_->lost;
}

bool Connection::IsHealthy() const { return IsConnected() && !state_->timedOut; }

bool Connection::IsAvailable(std::string_view command) const {
    const auto renamed = state_->settings.commandRenames.find(AsciiUpperCase(command));
    return renamed == state_->settings.commandRenames.end() || !renamed->second.empty();
}

std::shared_ptr<PendingRequest> Connection::Send(std::string_view command, std::vector<std::string> arguments,
                                                 int database, std::chrono::milliseconds timeout, Completion complete) {
    State& state = *state_;
    const std::string wireName = state.WireName(command);
    auto request = std::make_shared<PendingRequest::Data>();
    request->command = std::string(command);
    request->endpointName = state.name;
    request->connection = state_;
    request->timeout = timeout;
    request->deadline = Clock::now() + timeout;
    request->complete = std::move(complete);

    std::string wire;
    std::unique_lock writing(state.writeMutex);
    std::shared_ptr<PendingRequest::Data> select;
    if (database != anyDatabase && database != state.currentDatabase) {
        // Switch the connection first. Should the switch fail, the request
        // after it would run on the wrong database: the connection ends instead.
        const std::string number = std::to_string(database);
        AppendRequest(wire, state.WireName("SELECT"), std::span(&number, 1));
        select = std::make_shared<PendingRequest::Data>();
        select->command = "SELECT";
        select->endpointName = state.name;
        select->timeout = timeout;
        select->deadline = request->deadline;
        select->complete = [weak = std::weak_ptr<State>(state_), number](std::exception_ptr failure, Reply reply) {
            if (!failure && !reply.IsError()) return;
            if (auto owner = weak.lock())
                owner->Lose("SELECT " + number + " failed" + (failure ? "" : ": " + reply.Text()));
        };
        state.currentDatabase = database;
    }
    AppendRequest(wire, wireName, arguments);
    {
        std::unique_lock queue(state.fifoMutex);
        if (state.lost) {
            const std::string message = state.lossMessage + "; " + request->command + " was not sent";
            queue.unlock();
            writing.unlock();
            request->Finish(std::make_exception_ptr(ServerConnectionError(message)), {});
            return std::make_shared<PendingRequest>(request);
        }
        if (select) state.fifo.push_back(select);
        state.fifo.push_back(request);
    }
    try {
        state.transport->Send(wire, request->deadline);
    } catch (const ServerTimeoutError&) {
        // Part of the request may have gone out: nothing after it can be trusted.
        writing.unlock();
        request->Finish(request->TimeoutFailure(), {});
        state.timedOut = true;
        state.Lose("a request could not be sent in time");
    } catch (const std::exception& e) {
        writing.unlock();
        state.Lose(std::string("sending failed: ") + e.what());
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
