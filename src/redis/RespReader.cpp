#include "redis/RespReader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace redis {

namespace {

// Consumed bytes are moved out once they are at least this many and half the buffer.
constexpr std::size_t compactAfter = 4096;
// A buffer that grew this large for one big reply is given back once it is empty.
constexpr std::size_t keptCapacity = 1024 * 1024;
// Aggregates reserve at most this many slots up front: the count is the peer's word.
constexpr std::int64_t reservedElements = 16;

ReplyType AggregateType(char type) {
    switch (type) {
        case '~':
            return ReplyType::Set;
        case '%':
            return ReplyType::Map;
        case '>':
            return ReplyType::Push;
        default:
            return ReplyType::Array;
    }
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Hex(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
    return text;
}

}  // namespace

void RespReader::Feed(std::string_view bytes) {
    if (!failure_.empty()) return;
    Compact();
    buffer_.append(bytes);
}

void RespReader::Compact() {
    if (position_ == buffer_.size()) {
        if (buffer_.capacity() > keptCapacity) {
            std::string().swap(buffer_);
        } else {
            buffer_.clear();
        }
        position_ = 0;
    } else if (position_ >= compactAfter && position_ * 2 >= buffer_.size()) {
        buffer_.erase(0, position_);
        position_ = 0;
    }
}

void RespReader::Fail(const std::string& what) {
    failure_ = "Protocol error: " + what;
    throw ProtocolError(failure_);
}

std::optional<Reply> RespReader::Next() {
    if (!failure_.empty()) throw ProtocolError(failure_);
    for (;;) {
        std::optional<Reply> value;
        const Step step = bulk_ ? ReadBulkBody(value) : ReadValue(value);
        if (step == Step::NeedMore) return std::nullopt;
        if (step == Step::Continue) continue;
        if (stack_.empty()) {
            // A buffer that one large reply filled goes now, not with the
            // next read, which may be long after its receiver has copied it on.
            if (position_ == buffer_.size()) Compact();
            return value;
        }
        // Hang the value into the aggregates it completes.
        for (;;) {
            Frame& top = stack_.back();
            top.elements.push_back(std::move(*value));
            if (--top.remaining > 0) break;
            Frame done = std::move(top);
            stack_.pop_back();
            if (done.attribute) break;  // dropped: the value it annotates comes next
            value = Reply::Aggregate(done.type, std::move(done.elements));
            if (stack_.empty()) return value;
        }
    }
}

std::optional<std::string_view> RespReader::ReadLine() {
    const std::string_view rest(buffer_.data() + position_, buffer_.size() - position_);
    const std::size_t end = rest.find('\r', scanned_);
    // The line is its type byte and at most maxLineLength bytes before CR LF.
    const auto tooLong = [&] { Fail("line longer than " + std::to_string(limits_.maxLineLength) + " bytes"); };
    if (end == std::string_view::npos) {
        if (rest.size() > limits_.maxLineLength + 1) tooLong();
        scanned_ = rest.size();
        return std::nullopt;
    }
    if (end > limits_.maxLineLength + 1) tooLong();
    if (end + 1 == rest.size()) {
        scanned_ = end;
        return std::nullopt;
    }
    if (rest[end + 1] != '\n') Fail("CR not followed by LF");
    position_ += end + 2;
    scanned_ = 0;
    return rest.substr(0, end);
}

std::int64_t RespReader::ParseInteger(std::string_view text, const char* what) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) Fail(std::string("malformed ") + what);
    return value;
}

RespReader::Step RespReader::ReadValue(std::optional<Reply>& value) {
    const auto line = ReadLine();
    if (!line) return Step::NeedMore;
    if (line->empty()) Fail("line without a type");
    const char type = line->front();
    const std::string_view body = line->substr(1);
    switch (type) {
        case '+':
            value = Reply::SimpleString(std::string(body));
            return Step::Value;
        case '-':
            value = Reply::Error(std::string(body));
            return Step::Value;
        case ':':
            value = Reply::Integer(ParseInteger(body, "integer"));
            return Step::Value;
        case '_':
            if (!body.empty()) Fail("null with a body");
            value = Reply::Nil();
            return Step::Value;
        case '#':
            if (body != "t" && body != "f") Fail("malformed boolean");
            value = Reply::Boolean(body == "t");
            return Step::Value;
        case ',': {
            double number = 0;
            const char* end = body.data() + body.size();
            const auto [stop, error] = std::from_chars(body.data(), end, number);
            if (body.empty() || error != std::errc() || stop != end) Fail("malformed double");
            value = Reply::Double(std::string(body), number);
            return Step::Value;
        }
        case '(': {
            const std::string_view digits = !body.empty() && body.front() == '-' ? body.substr(1) : body;
            if (!IsDigits(digits)) Fail("malformed big number");
            value = Reply::BigNumber(std::string(body));
            return Step::Value;
        }
        case '$':
        case '!':
        case '=': {
            const std::int64_t length = ParseInteger(body, "length");
            if (type == '$' && length == -1) {
                value = Reply::Nil();  // RESP2's null bulk string
                return Step::Value;
            }
            if (length < 0 || static_cast<std::uint64_t>(length) > limits_.maxBulkLength)
                Fail("string length " + std::to_string(length) + " out of range");
            bulk_ = PendingBulk{type, static_cast<std::size_t>(length)};
            return Step::Continue;
        }
        case '*':
        case '~':
        case '%':
        case '|':
        case '>':
            return StartAggregate(type, body, value);
        default:
            Fail("unknown reply type " + Hex(type));
    }
}

RespReader::Step RespReader::ReadBulkBody(std::optional<Reply>& value) {
    const std::size_t length = bulk_->length;
    if (Buffered() < length + 2) return Step::NeedMore;
    const char* data = buffer_.data() + position_;
    if (data[length] != '\r' || data[length + 1] != '\n') Fail("string not ended by CR LF");
    std::string bytes(data, length);
    position_ += length + 2;
    const char type = bulk_->type;
    bulk_.reset();
    switch (type) {
        case '!':
            value = Reply::Error(std::move(bytes));
            break;
        case '=':
            // Three letters of format and a colon ("txt:") come before the text.
            if (bytes.size() < 4 || bytes[3] != ':') Fail("verbatim string without its format");
            value = Reply::VerbatimString(bytes.substr(4));
            break;
        default:
            value = Reply::BulkString(std::move(bytes));
            break;
    }
    return Step::Value;
}

RespReader::Step RespReader::StartAggregate(char type, std::string_view count, std::optional<Reply>& value) {
    const std::int64_t n = ParseInteger(count, "element count");
    if (type == '*' && n == -1) {
        value = Reply::Nil();  // RESP2's null array
        return Step::Value;
    }
    if (n < 0 || n > limits_.maxElements) Fail("element count " + std::to_string(n) + " out of range");
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
        Fail("aggregates nested deeper than " + std::to_string(limits_.maxDepth));
    const bool attribute = type == '|';
    const std::int64_t remaining = type == '%' || attribute ? 2 * n : n;
    if (remaining == 0) {
        if (attribute) return Step::Continue;
        value = Reply::Aggregate(AggregateType(type), {});
        return Step::Value;
    }
    Frame frame{AggregateType(type), attribute, remaining, {}};
    frame.elements.reserve(static_cast<std::size_t>(std::min(remaining, reservedElements)));
    stack_.push_back(std::move(frame));
    return Step::Continue;
}

}  // namespace redis
