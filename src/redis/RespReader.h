// Turns the bytes of a RESP2/RESP3 stream into replies, however the stream was
// cut into reads: fed chunks, it hands out each reply once it is complete. No
// I/O; every length from the wire is checked and nesting is bounded, so a
// malformed stream ends in a ProtocolError, never in a crash or a huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis/RedisErrors.h"
#include "redis/Reply.h"

namespace redis {

// The stream broke the protocol; the connection that carried it is unusable.
CORVANE_FAILURE_KIND(ProtocolError, ServerConnectionError);

struct RespLimits {
    std::size_t maxBulkLength = 512u * 1024 * 1024;  // the server's own ceiling for one value
    std::int64_t maxElements = INT32_MAX;            // per aggregate
    std::size_t maxLineLength = 1024 * 1024;         // a simple string, error or number line
    int maxDepth = 64;                               // nested aggregates
};

class RespReader {
public:
    explicit RespReader(RespLimits limits = {}) : limits_(limits) {}

    void Feed(std::string_view bytes);

    // The next complete reply, or nullopt until more bytes are fed. Throws
    // ProtocolError on a malformed stream, and again on every later call.
    // RESP3 attributes are read and dropped: they annotate, they never answer.
    std::optional<Reply> Next();

    // Bytes fed and not yet consumed by a complete reply's parse.
    std::size_t Buffered() const noexcept { return buffer_.size() - position_; }

private:
    struct Frame {
        ReplyType type;
        bool attribute;
        std::int64_t remaining;  // elements still to come (keys and values both count in a map)
        std::vector<Reply> elements;
    };
    struct PendingBulk {
        char type;
        std::size_t length;
    };

    enum class Step { NeedMore, Continue, Value };

    Step ReadValue(std::optional<Reply>& value);
    Step ReadBulkBody(std::optional<Reply>& value);
    Step StartAggregate(char type, std::string_view count, std::optional<Reply>& value);
    std::optional<std::string_view> ReadLine();
    std::int64_t ParseInteger(std::string_view text, const char* what);
    [[noreturn]] void Fail(const std::string& what);
    void Compact();

    RespLimits limits_;
    std::string buffer_;
    std::size_t position_ = 0;  // start of the unconsumed bytes
    std::size_t scanned_ = 0;   // bytes from position_ already searched for a line end
    std::optional<PendingBulk> bulk_;
    std::vector<Frame> stack_;
    std::string failure_;
};

}  // namespace redis
