// Key enumeration: SCAN from cursor 0, one page ahead of the reader, or a
// single KEYS * where the server is too old for SCAN or SCAN is disabled.
#include <deque>

#include "redis/RedisErrors.h"
#include "redis/ServerSession.h"
#include "redis/SessionCore.h"

namespace redis {

namespace {

constexpr ServerVersion firstWithScan{2, 8, 0, 0};

}  // namespace

class KeySequence::Impl {
public:
    Impl(std::shared_ptr<SessionCore> core, std::shared_ptr<Connection> connection, int database, int pageSize)
        : core_(std::move(core)),
          connection_(std::move(connection)),
          database_(database),
          pageSize_(std::to_string(pageSize)),
          scan_(connection_->Version() >= firstWithScan && connection_->IsAvailable("SCAN")) {
        if (scan_) {
            RequestPage("0");
        } else {
            Request("KEYS", {"*"});
        }
    }

    std::optional<Bytes> Next() {
        while (keys_.empty()) {
            if (!pending_) return std::nullopt;
            TakePage();
        }
        Bytes key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }

private:
    struct Pending {
        std::string request;  // for messages
        ReplySlot slot;
        std::shared_ptr<PendingRequest> handle;
    };

    void Request(const char* command, std::vector<std::string> arguments) {
        std::string request = command;
        for (const auto& argument : arguments) request += " " + argument;
        Pending pending{std::move(request), ReplySlot(), nullptr};
        pending.handle =
            connection_->Send(command, std::move(arguments), database_, core_->SyncTimeout(), pending.slot.Completer());
        pending_ = std::move(pending);
    }

    void RequestPage(const std::string& cursor) { Request("SCAN", {cursor, "COUNT", pageSize_}); }

    // Waits for the page on its way; as soon as it is in, the next one is asked for.
    void TakePage() {
        Pending page = std::move(*pending_);
        pending_.reset();
        Reply reply = page.slot.Wait(*page.handle, Clock::now() + core_->SyncTimeout());
        if (reply.IsError()) throw ServerReplyError(std::move(reply).Text());
        const Reply* keys = &reply;
        if (scan_) {
            const auto& parts = reply.Elements();
            if (reply.Type() != ReplyType::Array || parts.size() != 2 || parts[1].Type() != ReplyType::Array ||
                parts[0].Text().empty())
                throw ServerConnectionError("Unexpected response to " + page.request + ": " + reply.Describe());
            if (parts[0].Text() != "0") RequestPage(parts[0].Text());
            keys = &parts[1];
        } else if (reply.Type() != ReplyType::Array && reply.Type() != ReplyType::Set) {
            throw ServerConnectionError("Unexpected response to " + page.request + ": " + reply.Describe());
        }
        for (const auto& key : keys->Elements()) keys_.push_back(key.Text());
    }

    std::shared_ptr<SessionCore> core_;
    std::shared_ptr<Connection> connection_;
    int database_;
    std::string pageSize_;
    bool scan_;
    std::deque<Bytes> keys_;
    std::optional<Pending> pending_;
};

KeySequence::KeySequence(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeySequence::~KeySequence() = default;
KeySequence::KeySequence(KeySequence&&) noexcept = default;
KeySequence& KeySequence::operator=(KeySequence&&) noexcept = default;

std::optional<Bytes> KeySequence::Next() { return impl_->Next(); }

KeySequence Server::Keys(int database, int pageSize) {
    auto connection = core_->ConnectionOf(index_, "SCAN");
    return KeySequence(std::make_unique<KeySequence::Impl>(core_, std::move(connection), database, pageSize));
}

}  // namespace redis
