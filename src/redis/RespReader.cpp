#include "redis/RespReader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace redis {

namespace {

// Consumed bytes are moved out once they are at least this many and half the buffer.
constexpr std::size_t compactAfter = 4096;
// A buffer that grew this large (a read of many replies) is given back once it is empty.
constexpr std::size_t keptCapacity = 1024 * 1024;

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
    building_.Take();
    stack_.clear();
    throw ProtocolError(failure_);
}

std::optional<Reply> RespReader::Next() {
    if (!failure_.empty()) throw ProtocolError(failure_);
    for (;;) {
        const Step step = string_ ? ReadStringBody() : ReadValue();
        if (step == Step::NeedMore) {
            if (position_ == buffer_.size()) Compact();
            return std::nullopt;
        }
        if (step == Step::Continue) continue;
        // A value is complete: count it in the aggregates it completes.
        bool complete = true;
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (--top.remaining > 0) {
                complete = false;
                break;
            }
            const Frame done = top;
            stack_.pop_back();
            if (done.attribute) {
                // Dropped: the value it annotates comes next.
                building_.DropFrom(done.mark);
                complete = false;
                break;
            }
            building_.EndAggregate(done.node);
        }
        if (complete && !building_.Empty()) {
            if (position_ == buffer_.size()) Compact();
            return building_.Take();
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

RespReader::Step RespReader::ReadValue() {
    const auto line = ReadLine();
    if (!line) return Step::NeedMore;
    if (line->empty()) Fail("line without a type");
    const char type = line->front();
    const std::string_view body = line->substr(1);
    switch (type) {
        case '+':
            building_.AddScalar(ReplyType::SimpleString, body);
            return Step::Value;
        case '-':
            building_.AddScalar(ReplyType::Error, body);
            return Step::Value;
        case ':': {
            const std::int64_t value = ParseInteger(body, "integer");
            char digits[24];
            const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            const std::string_view text(digits, static_cast<std::size_t>(end - digits));
            building_.AddScalar(ReplyType::Integer, text, value);
            return Step::Value;
        }
        case '_':
            if (!body.empty()) Fail("null with a body");
            building_.AddScalar(ReplyType::Nil, {});
            return Step::Value;
        case '#':
            if (body != "t" && body != "f") Fail("malformed boolean");
            building_.AddScalar(ReplyType::Boolean, body == "t" ? "1" : "0", body == "t" ? 1 : 0);
            return Step::Value;
        case ',': {
            double number = 0;
            const char* end = body.data() + body.size();
            const auto [stop, error] = std::from_chars(body.data(), end, number);
            if (body.empty() || error != std::errc() || stop != end) Fail("malformed double");
            building_.AddScalar(ReplyType::Double, body);
            return Step::Value;
        }
        case '(': {
            const std::string_view digits = !body.empty() && body.front() == '-' ? body.substr(1) : body;
            if (!IsDigits(digits)) Fail("malformed big number");
            building_.AddScalar(ReplyType::BigNumber, body);
            return Step::Value;
        }
        case '$':
        case '!':
        case '=': {
            const std::int64_t length = ParseInteger(body, "length");
            if (type == '$' && length == -1) {
                building_.AddScalar(ReplyType::Nil, {});  // RESP2's null bulk string
                return Step::Value;
            }
            if (length < 0 || static_cast<std::uint64_t>(length) > limits_.maxBulkLength)
                Fail("string length " + std::to_string(length) + " out of range");
            if (type == '=' && length < 4) Fail("verbatim string without its format");
            // A bulk string whose bytes are all here (a page's keys are) is
            // taken at once; one still arriving is moved over as it comes.
            const auto size = static_cast<std::uint64_t>(length);
            if (type == '$' && Buffered() >= size + 2) {
                const char* const bytes = buffer_.data() + position_;
                const auto n = static_cast<std::size_t>(size);
                if (bytes[n] != '\r' || bytes[n + 1] != '\n') Fail("string not ended by CR LF");
                building_.AddScalar(ReplyType::BulkString, std::string_view(bytes, n));
                position_ += n + 2;
                return Step::Value;
            }
            building_.StartString(type == '!'   ? ReplyType::Error
                                  : type == '=' ? ReplyType::VerbatimString
                                                : ReplyType::BulkString);
            string_ = PendingString{type, static_cast<std::uint64_t>(length)};
            return Step::Continue;
        }
        case '*':
        case '~':
        case '%':
        case '|':
        case '>':
            return StartAggregate(type, body);
        default:
            Fail("unknown reply type " + Hex(type));
    }
}

// Moves the body's bytes into the reply as they come, then checks its CR LF.
RespReader::Step RespReader::ReadStringBody() {
    PendingString& pending = *string_;
    if (pending.remaining > 0) {
        const std::size_t available = Buffered();
        const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(available, pending.remaining));
        if (taken > 0) {
            pending.remaining -= taken;
            building_.Append(std::string_view(buffer_.data() + position_, taken), pending.remaining);
            position_ += taken;
        }
        if (pending.remaining > 0) return Step::NeedMore;
    }
    if (Buffered() < 2) return Step::NeedMore;
    if (buffer_[position_] != '\r' || buffer_[position_ + 1] != '\n') Fail("string not ended by CR LF");
    position_ += 2;
    const char type = pending.type;
    string_.reset();
    if (type == '=') {
        // Three letters of format and a colon ("txt:") come before the text.
        const std::string_view text = building_.StringSoFar();
        if (text.size() < 4 || text[3] != ':') Fail("verbatim string without its format");
        building_.EndString(4);
    }
    return Step::Value;
}

RespReader::Step RespReader::StartAggregate(char type, std::string_view count) {
    const std::int64_t n = ParseInteger(count, "element count");
    if (type == '*' && n == -1) {
        building_.AddScalar(ReplyType::Nil, {});  // RESP2's null array
        return Step::Value;
    }
    if (n < 0 || n > limits_.maxElements) Fail("element count " + std::to_string(n) + " out of range");
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
        Fail("aggregates nested deeper than " + std::to_string(limits_.maxDepth));
    const bool attribute = type == '|';
    const std::int64_t remaining = type == '%' || attribute ? 2 * n : n;
    if (attribute) {
        if (remaining == 0) return Step::Continue;
        stack_.push_back(Frame{true, 0, building_.Position(), remaining});
        return Step::Continue;
    }
    // Nothing is reserved for the claimed elements: each takes its node when it comes.
    const std::size_t node = building_.StartAggregate(AggregateType(type), static_cast<std::uint64_t>(remaining));
    if (remaining == 0) {
        building_.EndAggregate(node);
        return Step::Value;
    }
    stack_.push_back(Frame{false, node, {}, remaining});
    return Step::Continue;
}

}  // namespace redis
