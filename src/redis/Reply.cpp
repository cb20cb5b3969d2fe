#include "redis/Reply.h"

#include <charconv>
#include <stdexcept>

namespace redis {

namespace {

// Enough of a value to recognise it in a message without flooding the message.
constexpr std::size_t describedBytes = 64;

}  // namespace

const char* ReplyTypeName(ReplyType type) noexcept {
    switch (type) {
        case ReplyType::SimpleString:
            return "SimpleString";
        case ReplyType::BulkString:
            return "BulkString";
        case ReplyType::VerbatimString:
            return "VerbatimString";
        case ReplyType::Error:
            return "Error";
        case ReplyType::Integer:
            return "Integer";
        case ReplyType::Double:
            return "Double";
        case ReplyType::Boolean:
            return "Boolean";
        case ReplyType::BigNumber:
            return "BigNumber";
        case ReplyType::Nil:
            return "Nil";
        case ReplyType::Array:
            return "Array";
        case ReplyType::Set:
            return "Set";
        case ReplyType::Map:
            return "Map";
        case ReplyType::Push:
            return "Push";
    }
    return "Unknown";
}

Reply Reply::Integer(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Reply reply(ReplyType::Integer, std::string(digits, end));
    reply.integer_ = value;
    return reply;
}

Reply Reply::Double(std::string text, double value) {
    Reply reply(ReplyType::Double, std::move(text));
    reply.double_ = value;
    return reply;
}

Reply Reply::Boolean(bool value) {
    Reply reply(ReplyType::Boolean, value ? "1" : "0");
    reply.integer_ = value ? 1 : 0;
    return reply;
}

Reply Reply::Aggregate(ReplyType type, std::vector<Reply> elements) {
    Reply reply(type, std::string());
    if (!reply.IsAggregate()) throw std::logic_error("not an aggregate reply type");
    reply.elements_ = std::move(elements);
    return reply;
}

bool Reply::IsAggregate() const noexcept {
    return type_ == ReplyType::Array || type_ == ReplyType::Set || type_ == ReplyType::Map || type_ == ReplyType::Push;
}

std::int64_t Reply::Integer() const {
    if (type_ != ReplyType::Integer && type_ != ReplyType::Boolean)
        throw std::logic_error(std::string("reply is not an integer but ") + ReplyTypeName(type_));
    return integer_;
}

double Reply::Double() const {
    if (type_ != ReplyType::Double)
        throw std::logic_error(std::string("reply is not a double but ") + ReplyTypeName(type_));
    return double_;
}

std::string Reply::Describe() const {
    std::string text = ReplyTypeName(type_);
    if (IsNil()) return text;
    if (IsAggregate()) {
        const std::size_t count = type_ == ReplyType::Map ? elements_.size() / 2 : elements_.size();
        return text + ": " + std::to_string(count) + (count == 1 ? " element" : " elements");
    }
    text += ": ";
    if (text_.size() <= describedBytes) return text + text_;
    return text + text_.substr(0, describedBytes) + "...";
}

bool operator==(const Reply& a, const Reply& b) noexcept {
    return a.type_ == b.type_ && a.text_ == b.text_ && a.elements_ == b.elements_;
}

}  // namespace redis
