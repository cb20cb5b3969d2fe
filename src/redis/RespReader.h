// Turns the bytes of a RESP2/RESP3 stream into replies, however the stream was
// cut into reads: fed chunks, it hands out each reply once it is complete. No
// I/O; every length from the wire is checked and nesting is bounded, so a
// malformed stream ends in a ProtocolError, never in a crash. A reply under way
// is built straight into its compact form (Reply.h), a string's bytes moved
// there as they arrive: what is held grows with the bytes received, never with
// a count or length the peer merely claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis/RedisErrors.h"
#include "redis/Reply.h"

namespace redis {

// The stream broke the protocol; the connection that carried it is unusable.
CORVANE_FAILURE_KIND(ProtocolError, ServerConnectionError);

// By default nothing but the memory available bounds a string or an aggregate:
// servers can be configured to send values of any size.
struct RespLimits {
    std::uint64_t maxBulkLength = std::numeric_limits<std::int64_t>::max();
    std::int64_t maxElements = std::numeric_limits<std::int64_t>::max() / 2;  // per aggregate
    std::size_t maxLineLength = 1024 * 1024;                                  // a simple string, error or number line
    int maxDepth = 64;                                                        // nested aggregates
};

class RespReader {
public:
    explicit RespReader(RespLimits limits = {}) : limits_(limits) {}

    void Feed(std::string_view bytes);

    // The next complete reply, or nullopt until more bytes are fed. Throws
    // ProtocolError on a malformed stream, and again on every later call.
    // RESP3 attributes are read and dropped: they annotate, they never answer.
    // std::bad_alloc when a reply outgrows the memory available.
    std::optional<Reply> Next();

    // Bytes fed and not yet taken into a reply.
    std::size_t Buffered() const noexcept { return buffer_.size() - position_; }
    // The heap held for the reply under way and the bytes not yet read, for measurements.
    std::size_t HeldBytes() const noexcept {
        return buffer_.capacity() + building_.HeldBytes() + stack_.capacity() * sizeof(Frame);
    }

private:
    struct Frame {
        bool attribute;
        std::size_t node;         // the aggregate's node
        ReplyBuilder::Mark mark;  // where an attribute began
        std::int64_t remaining;   // elements still to come (keys and values both count in a map)
    };
    struct PendingString {
        char type;
        std::uint64_t remaining;  // body bytes still to come
    };

    enum class Step { NeedMore, Continue, Value };

    Step ReadValue();
    Step ReadStringBody();
    Step StartAggregate(char type, std::string_view count);
    std::optional<std::string_view> ReadLine();
    std::int64_t ParseInteger(std::string_view text, const char* what);
    [[noreturn]] void Fail(const std::string& what);
    void Compact();

    RespLimits limits_;
    std::string buffer_;
    std::size_t position_ = 0;  // start of the unconsumed bytes
    std::size_t scanned_ = 0;   // bytes from position_ already searched for a line end
    std::optional<PendingString> string_;
    std::vector<Frame> stack_;
    ReplyBuilder building_;
    std::string failure_;
};

}  // namespace redis
