// One reply of the server (RESP2 or RESP3) as a plain value: scalars keep their
// text as it came over the wire, aggregates their elements in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace redis {

enum class ReplyType {
    SimpleString,
    BulkString,
    VerbatimString,
    Error,
    Integer,
    Double,
    Boolean,
    BigNumber,
    Nil,
    Array,
    Set,
    Map,
    Push,
};

// "BulkString", "Integer", ...: for messages.
const char* ReplyTypeName(ReplyType type) noexcept;

class Reply {
public:
    Reply() = default;  // nil

    static Reply SimpleString(std::string text) { return Reply(ReplyType::SimpleString, std::move(text)); }
    static Reply BulkString(std::string bytes) { return Reply(ReplyType::BulkString, std::move(bytes)); }
    // The text without its three-letter format and colon.
    static Reply VerbatimString(std::string text) { return Reply(ReplyType::VerbatimString, std::move(text)); }
    static Reply Error(std::string text) { return Reply(ReplyType::Error, std::move(text)); }
    static Reply Integer(std::int64_t value);
    // The number as written on the wire ("3.14", "inf"); value is what it reads as.
    static Reply Double(std::string text, double value);
    static Reply Boolean(bool value);
    // Decimal digits with an optional sign, kept as text: they need not fit any machine type.
    static Reply BigNumber(std::string digits) { return Reply(ReplyType::BigNumber, std::move(digits)); }
    static Reply Nil() { return Reply(); }
    // Array, Set, Map (keys and values alternating) or Push.
    static Reply Aggregate(ReplyType type, std::vector<Reply> elements);

    ReplyType Type() const noexcept { return type_; }
    bool IsNil() const noexcept { return type_ == ReplyType::Nil; }
    bool IsInteger() const noexcept { return type_ == ReplyType::Integer; }
    bool IsError() const noexcept { return type_ == ReplyType::Error; }
    bool IsAggregate() const noexcept;

    // An integer's value; a boolean gives 1 or 0. Throws std::logic_error for other types.
    std::int64_t Integer() const;
    // A double's value. Throws std::logic_error for other types.
    double Double() const;

    // Strings and errors: their bytes; an integer: its decimal digits; a
    // boolean: "1" or "0"; a double or big number: its wire text; nil and
    // aggregates: "".
    const std::string& Text() const& noexcept { return text_; }
    std::string Text() && noexcept { return std::move(text_); }

    // Elements of an aggregate (a map's keys and values alternate); empty otherwise.
    const std::vector<Reply>& Elements() const noexcept { return elements_; }

    // A short readable form for messages: "Integer: 5", "BulkString: abc",
    // "Array: 2 elements", "Nil". Long texts are cut.
    std::string Describe() const;

    friend bool operator==(const Reply& a, const Reply& b) noexcept;

private:
    Reply(ReplyType type, std::string text) : type_(type), text_(std::move(text)) {}

    ReplyType type_ = ReplyType::Nil;
    std::string text_;
    std::int64_t integer_ = 0;
    double double_ = 0;
    std::vector<Reply> elements_;
};

}  // namespace redis
