// One reply of the server (RESP2 or RESP3) as a plain value: scalars keep their
// text as it came over the wire, aggregates their elements in order.
//
// A reply is held compactly: one buffer with the bytes of every scalar and one
// array of 16-byte nodes, an aggregate's elements following it in order. An
// element is a view into that storage (ReplyView), valid while its reply lives
// and is not changed; a reply of a million keys is two allocations, not a
// million.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace redis {

enum class ReplyType : std::uint8_t {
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

class Reply;
class ReplyElements;

// One value inside a reply: the reply itself or one of its elements.
class ReplyView {
public:
    ReplyType Type() const noexcept;
    bool IsNil() const noexcept { return Type() == ReplyType::Nil; }
    bool IsInteger() const noexcept { return Type() == ReplyType::Integer; }
    bool IsError() const noexcept { return Type() == ReplyType::Error; }
    bool IsAggregate() const noexcept;

    // An integer's value; a boolean gives 1 or 0. Throws std::logic_error for other types.
    std::int64_t Integer() const;
    // A double's value. Throws std::logic_error for other types.
    double Double() const;

    // Strings and errors: their bytes; an integer: its decimal digits; a
    // boolean: "1" or "0"; a double or big number: its wire text; nil and
    // aggregates: "".
    std::string_view TextView() const noexcept;
    std::string Text() const { return std::string(TextView()); }

    // Elements of an aggregate (a map's keys and values alternate); empty otherwise.
    ReplyElements Elements() const noexcept;

    // A short readable form for messages: "Integer: 5", "BulkString: abc",
    // "Array: 2 elements", "Nil". Long texts are cut.
    std::string Describe() const;

    friend bool operator==(const ReplyView& a, const ReplyView& b) noexcept;

private:
    friend class Reply;
    friend class ReplyElements;
    ReplyView(const Reply* owner, std::size_t index) : owner_(owner), index_(index) {}

    const Reply* owner_;
    std::size_t index_;  // of its node
};

// The elements of one aggregate, in order.
class ReplyElements {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ReplyView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ReplyView;

        Iterator() = default;
        ReplyView operator*() const { return ReplyView(owner_, index_); }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.index_ == b.index_; }

    private:
        friend class ReplyElements;
        Iterator(const Reply* owner, std::size_t index) : owner_(owner), index_(index) {}
        const Reply* owner_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    Iterator begin() const noexcept { return Iterator(owner_, first_); }
    Iterator end() const noexcept { return Iterator(owner_, end_); }
    // At once where every element is a scalar (a page of keys); by walking otherwise.
    ReplyView operator[](std::size_t i) const;

private:
    friend class ReplyView;
    ReplyElements(const Reply* owner, std::size_t first, std::size_t end, std::size_t count)
        : owner_(owner), first_(first), end_(end), count_(count) {}

    const Reply* owner_;
    std::size_t first_, end_, count_;
};

class Reply {
public:
    Reply() = default;  // nil

    static Reply SimpleString(std::string_view text) { return Scalar(ReplyType::SimpleString, text); }
    static Reply BulkString(std::string bytes);
    // The text without its three-letter format and colon.
    static Reply VerbatimString(std::string_view text) { return Scalar(ReplyType::VerbatimString, text); }
    static Reply Error(std::string_view text) { return Scalar(ReplyType::Error, text); }
    static Reply Integer(std::int64_t value);
    // The number as written on the wire ("3.14", "inf"); it reads as a double.
    static Reply Double(std::string_view text);
    static Reply Boolean(bool value);
    // Decimal digits with an optional sign, kept as text: they need not fit any machine type.
    static Reply BigNumber(std::string_view digits) { return Scalar(ReplyType::BigNumber, digits); }
    static Reply Nil() { return Reply(); }
    // Array, Set, Map (keys and values alternating) or Push, made of copies of the elements.
    static Reply Aggregate(ReplyType type, const std::vector<Reply>& elements);

    ReplyView View() const noexcept { return ReplyView(this, 0); }
    ReplyType Type() const noexcept { return View().Type(); }
    bool IsNil() const noexcept { return View().IsNil(); }
    bool IsInteger() const noexcept { return View().IsInteger(); }
    bool IsError() const noexcept { return View().IsError(); }
    bool IsAggregate() const noexcept { return View().IsAggregate(); }
    std::int64_t Integer() const { return View().Integer(); }
    double Double() const { return View().Double(); }
    std::string_view TextView() const noexcept { return View().TextView(); }
    std::string Text() const& { return View().Text(); }
    // A string reply gives up its buffer: a large value is not copied.
    std::string Text() &&;
    ReplyElements Elements() const noexcept { return View().Elements(); }
    std::string Describe() const { return View().Describe(); }

    // The heap this reply holds (its nodes and its bytes), for measurements.
    std::size_t HeldBytes() const noexcept { return nodes_.capacity() * sizeof(Node) + bytes_.capacity(); }

    friend bool operator==(const Reply& a, const Reply& b) noexcept { return a.View() == b.View(); }

private:
    friend class ReplyView;
    friend class ReplyElements;
    friend class ReplyBuilder;

    // A scalar: its type, its text's offset in bytes_ (and for integers and
    // booleans the text's length in aux) and its length or value. An
    // aggregate: its type, the index one past its last descendant, and its
    // element count.
    struct Node {
        std::uint64_t head = static_cast<std::uint64_t>(ReplyType::Nil);
        std::uint64_t value = 0;

        ReplyType Type() const noexcept { return static_cast<ReplyType>(head & 0xFF); }
        std::uint8_t Aux() const noexcept { return static_cast<std::uint8_t>(head >> 8); }
        std::uint64_t Offset() const noexcept { return head >> 16; }
        static Node Make(ReplyType type, std::uint64_t offset, std::uint64_t value, std::uint8_t aux = 0) noexcept {
            return {static_cast<std::uint64_t>(type) | static_cast<std::uint64_t>(aux) << 8 | offset << 16, value};
        }
    };

    static Reply Scalar(ReplyType type, std::string_view text);
    const Node& NodeAt(std::size_t index) const noexcept;
    std::size_t SubtreeEnd(std::size_t index) const noexcept;

    std::vector<Node> nodes_;  // empty: nil; else nodes_[0] is the reply itself
    std::string bytes_;
};

// Builds a reply node by node, in order: the reader's way of holding a reply
// while its bytes arrive, with nothing reserved ahead of them.
class ReplyBuilder {
public:
    // A scalar of the given text; for integers and booleans, also its value.
    void AddScalar(ReplyType type, std::string_view text, std::int64_t value = 0);
    // Starts a string whose bytes come by Append, count bytes in all.
    void StartString(ReplyType type);
    // Grows the string under way, never past what has arrived (and is still due).
    void Append(std::string_view bytes, std::uint64_t stillDue);
    // Ends the string under way, dropping the first skip bytes (a verbatim string's format).
    void EndString(std::size_t skip);
    // Starts an aggregate; its elements follow. Returns its node's index.
    std::size_t StartAggregate(ReplyType type, std::uint64_t count);
    void EndAggregate(std::size_t index);
    // Where the nodes and bytes stand, to drop what follows (an attribute).
    struct Mark {
        std::size_t nodes, bytes;
    };
    Mark Position() const noexcept { return {reply_.nodes_.size(), reply_.bytes_.size()}; }
    void DropFrom(const Mark& mark);
    bool Empty() const noexcept { return reply_.nodes_.empty(); }
    std::size_t HeldBytes() const noexcept { return reply_.HeldBytes(); }
    // The bytes of the string under way.
    std::string_view StringSoFar() const noexcept;

    Reply Take();

private:
    friend class Reply;
    Reply reply_;
};

}  // namespace redis
