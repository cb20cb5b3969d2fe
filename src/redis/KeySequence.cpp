// Key enumeration: SCAN from cursor 0, one page ahead of the reader, or a
// single KEYS * where the server is too old for SCAN or SCAN is disabled.
#include <mutex>

#include "redis/RedisErrors.h"
#include "redis/RespReader.h"
#include "redis/ServerSession.h"
#include "redis/SessionCore.h"

namespace redis {

namespace {

constexpr ServerVersion firstWithScan{2, 8, 0, 0};

ServerConnectionError Unexpected(const std::string& request, const Reply& reply) {
    return ServerConnectionError("Unexpected response to " + request + ": " + reply.Describe());
}

}  // namespace

KeyPage::KeyPage(std::shared_ptr<const Reply> reply, ReplyElements keys) : reply_(std::move(reply)), keys_(keys) {}

KeyPage KeyPage::Checked(std::shared_ptr<const Reply> reply, ReplyView keys, const std::string& request) {
    std::size_t position = 0;
    for (const ReplyView key : keys.Elements()) {
        ++position;
        if (key.Type() != ReplyType::BulkString)
            throw ProtocolError("Protocol error: element " + std::to_string(position) + " of the keys in reply to " +
                                request + " is not a key but " + key.Describe());
    }
    return KeyPage(std::move(reply), keys.Elements());
}

KeyPage KeyPage::OfKeys(Reply reply, const std::string& request) {
    if (reply.Type() != ReplyType::Array && reply.Type() != ReplyType::Set) throw Unexpected(request, reply);
    auto held = std::make_shared<const Reply>(std::move(reply));
    return Checked(held, held->View(), request);
}

KeyPage KeyPage::OfScan(Reply reply, const std::string& request) {
    const auto parts = reply.Elements();
    if (reply.Type() != ReplyType::Array || parts.size() != 2 || parts[0].TextView().empty() ||
        parts[1].Type() != ReplyType::Array)
        throw Unexpected(request, reply);
    auto held = std::make_shared<const Reply>(std::move(reply));
    return Checked(held, held->Elements()[1], request);
}

class KeySequence::Impl : public std::enable_shared_from_this<Impl> {
public:
    Impl(std::shared_ptr<SessionCore> core, std::shared_ptr<Connection> connection, int database, int pageSize)
        : core_(std::move(core)),
          connection_(std::move(connection)),
          database_(database),
          pageSize_(std::to_string(pageSize)),
          scan_(connection_->Version() >= firstWithScan && connection_->IsAvailable("SCAN")) {}

    void Start() {
        if (scan_) {
            Request("SCAN", {"0", "COUNT", pageSize_});
        } else {
            Request("KEYS", {"*"});
        }
    }

    Async<std::optional<KeyPage>> NextPage() {
        std::unique_lock lock(mutex_);
        if (arrived_) {
            Outcome outcome = std::move(*arrived_);
            arrived_.reset();
            std::optional<std::string> cursor = std::exchange(deferredCursor_, std::nullopt);
            lock.unlock();
            // The page was in before it was asked for: the next one goes now.
            if (cursor) RequestPage(*cursor);
            return outcome.failure ? FailedAsync<std::optional<KeyPage>>(outcome.failure)
                                   : ReadyAsync<std::optional<KeyPage>>(std::move(outcome.page));
        }
        if (!inFlight_) return ReadyAsync<std::optional<KeyPage>>(std::nullopt);
        waiter_.emplace(core_->CompletionExecutor());
        return Async<std::optional<KeyPage>>(*waiter_);
    }

    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        waiter_.reset();
        arrived_.reset();
    }

private:
    struct Outcome {
        std::optional<KeyPage> page;
        std::exception_ptr failure;
    };

    void Request(const char* command, std::vector<std::string> arguments) {
        std::string request = command;
        for (const auto& argument : arguments) request += " " + argument;
        {
            std::lock_guard lock(mutex_);
            inFlight_ = true;
        }
        connection_->Send(command, std::move(arguments), database_, core_->SyncTimeout(),
                          [weak = weak_from_this(), request](std::exception_ptr failure, Reply reply) {
                              if (const auto self = weak.lock()) self->Arrived(request, failure, std::move(reply));
                          });
    }

    void RequestPage(const std::string& cursor) { Request("SCAN", {cursor, "COUNT", pageSize_}); }

    // On the connection's reader thread.
    void Arrived(const std::string& request, std::exception_ptr failure, Reply reply) {
        Outcome outcome;
        std::optional<std::string> next;
        try {
            if (failure) std::rethrow_exception(failure);
            if (reply.IsError()) throw ServerReplyError(std::move(reply).Text());
            if (scan_) {
                const std::string cursor = reply.Elements().size() == 2 ? reply.Elements()[0].Text() : "";
                outcome.page = KeyPage::OfScan(std::move(reply), request);
                if (cursor != "0") next = cursor;
            } else {
                outcome.page = KeyPage::OfKeys(std::move(reply), request);
            }
        } catch (...) {
            outcome = {std::nullopt, std::current_exception()};
            next.reset();
        }
        std::unique_lock lock(mutex_);
        inFlight_ = false;
        if (released_) return;
        if (!waiter_) {
            arrived_ = std::move(outcome);
            deferredCursor_ = std::move(next);
            return;
        }
        AsyncSource<std::optional<KeyPage>> waiter = std::move(*waiter_);
        waiter_.reset();
        lock.unlock();
        // The reader waits for this page: the next one is asked for before it is handed over.
        if (next) RequestPage(*next);
        if (outcome.failure) {
            waiter.SetError(outcome.failure);
        } else {
            waiter.SetValue(std::move(outcome.page));
        }
    }

    const std::shared_ptr<SessionCore> core_;
    const std::shared_ptr<Connection> connection_;
    const int database_;
    const std::string pageSize_;
    const bool scan_;

    std::mutex mutex_;
    bool inFlight_ = false;                                      // guarded
    bool released_ = false;                                      // guarded
    std::optional<Outcome> arrived_;                             // a page in before it was asked for; guarded
    std::optional<std::string> deferredCursor_;                  // the page after it; guarded
    std::optional<AsyncSource<std::optional<KeyPage>>> waiter_;  // guarded
};

KeySequence::KeySequence(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeySequence::~KeySequence() {
    if (impl_) impl_->Release();
}
KeySequence::KeySequence(KeySequence&&) noexcept = default;
KeySequence& KeySequence::operator=(KeySequence&& other) noexcept {
    if (this != &other) {
        if (impl_) impl_->Release();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

Async<std::optional<KeyPage>> KeySequence::NextPage() { return impl_->NextPage(); }

KeySequence Server::Keys(int database, int pageSize) {
    auto connection = core_->ConnectionOf(index_, "SCAN");
    auto impl = std::make_shared<KeySequence::Impl>(core_, std::move(connection), database, pageSize);
    impl->Start();
    return KeySequence(std::move(impl));
}

}  // namespace redis
