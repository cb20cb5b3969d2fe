#include "redis/Reply.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace redis {

namespace {

// Enough of a value to recognise it in a message without flooding the message.
constexpr std::size_t describedBytes = 64;

bool IsAggregateType(ReplyType type) noexcept {
    return type == ReplyType::Array || type == ReplyType::Set || type == ReplyType::Map || type == ReplyType::Push;
}

bool HasValue(ReplyType type) noexcept { return type == ReplyType::Integer || type == ReplyType::Boolean; }

std::string_view Digits(std::int64_t value, char (&digits)[24]) {
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string_view(digits, static_cast<std::size_t>(end - digits));
}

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

// --- ReplyView ---

ReplyType ReplyView::Type() const noexcept { return owner_->NodeAt(index_).Type(); }

bool ReplyView::IsAggregate() const noexcept { return IsAggregateType(Type()); }

std::int64_t ReplyView::Integer() const {
    const auto& node = owner_->NodeAt(index_);
    if (!HasValue(node.Type()))
        throw std::logic_error(std::string("reply is not an integer but ") + ReplyTypeName(node.Type()));
    return static_cast<std::int64_t>(node.value);
}

double ReplyView::Double() const {
    if (Type() != ReplyType::Double)
        throw std::logic_error(std::string("reply is not a double but ") + ReplyTypeName(Type()));
    // The reader let only texts through that read as a double.
    const std::string_view text = TextView();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string_view ReplyView::TextView() const noexcept {
    const auto& node = owner_->NodeAt(index_);
    const ReplyType type = node.Type();
    if (type == ReplyType::Nil || IsAggregateType(type)) return {};
    const std::size_t length = HasValue(type) ? node.Aux() : static_cast<std::size_t>(node.value);
    return std::string_view(owner_->bytes_).substr(static_cast<std::size_t>(node.Offset()), length);
}

ReplyElements ReplyView::Elements() const noexcept {
    const auto& node = owner_->NodeAt(index_);
    if (!IsAggregateType(node.Type())) return ReplyElements(owner_, 0, 0, 0);
    return ReplyElements(owner_, index_ + 1, static_cast<std::size_t>(node.Offset()),
                         static_cast<std::size_t>(node.value));
}

std::string ReplyView::Describe() const {
    std::string text = ReplyTypeName(Type());
    if (IsNil()) return text;
    if (IsAggregate()) {
        const std::size_t size = Elements().size();
        const std::size_t count = Type() == ReplyType::Map ? size / 2 : size;
        return text + ": " + std::to_string(count) + (count == 1 ? " element" : " elements");
    }
    text += ": ";
    const std::string_view value = TextView();
    if (value.size() <= describedBytes) return text.append(value);
    return text.append(value.substr(0, describedBytes)).append("...");
}

bool operator==(const ReplyView& a, const ReplyView& b) noexcept {
    if (a.Type() != b.Type()) return false;
    if (!a.IsAggregate()) return a.TextView() == b.TextView();
    const ReplyElements left = a.Elements(), right = b.Elements();
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
}

// --- ReplyElements ---

ReplyElements::Iterator& ReplyElements::Iterator::operator++() {
    index_ = owner_->SubtreeEnd(index_);
    return *this;
}

ReplyView ReplyElements::operator[](std::size_t i) const {
    if (end_ - first_ == count_) return ReplyView(owner_, first_ + i);  // scalars only: one node each
    auto element = begin();
    std::advance(element, static_cast<std::ptrdiff_t>(i));
    return *element;
}

// --- Reply ---

const Reply::Node& Reply::NodeAt(std::size_t index) const noexcept {
    static const Node nil;
    return index < nodes_.size() ? nodes_[index] : nil;
}

std::size_t Reply::SubtreeEnd(std::size_t index) const noexcept {
    const Node& node = NodeAt(index);
    return IsAggregateType(node.Type()) ? static_cast<std::size_t>(node.Offset()) : index + 1;
}

Reply Reply::Scalar(ReplyType type, std::string_view text) {
    ReplyBuilder builder;
    builder.AddScalar(type, text);
    return builder.Take();
}

Reply Reply::BulkString(std::string bytes) {
    Reply reply;
    reply.nodes_.push_back(Node::Make(ReplyType::BulkString, 0, bytes.size()));
    reply.bytes_ = std::move(bytes);
    return reply;
}

Reply Reply::Integer(std::int64_t value) {
    char digits[24];
    ReplyBuilder builder;
    builder.AddScalar(ReplyType::Integer, Digits(value, digits), value);
    return builder.Take();
}

Reply Reply::Double(std::string_view text) { return Scalar(ReplyType::Double, text); }

Reply Reply::Boolean(bool value) {
    ReplyBuilder builder;
    builder.AddScalar(ReplyType::Boolean, value ? "1" : "0", value ? 1 : 0);
    return builder.Take();
}

Reply Reply::Aggregate(ReplyType type, const std::vector<Reply>& elements) {
    if (!IsAggregateType(type)) throw std::logic_error("not an aggregate reply type");
    ReplyBuilder builder;
    const std::size_t root = builder.StartAggregate(type, elements.size());
    Reply& reply = builder.reply_;
    for (const Reply& element : elements) {
        const std::size_t nodeBase = reply.nodes_.size();
        const std::uint64_t byteBase = reply.bytes_.size();
        if (element.nodes_.empty()) {
            reply.nodes_.push_back(Node());
            continue;
        }
        for (Node node : element.nodes_) {
            const std::uint64_t shift = IsAggregateType(node.Type()) ? nodeBase : byteBase;
            node.head += shift << 16;
            reply.nodes_.push_back(node);
        }
        reply.bytes_ += element.bytes_;
    }
    builder.EndAggregate(root);
    return builder.Take();
}

std::string Reply::Text() && {
    const ReplyType type = Type();
    const bool whole = !nodes_.empty() && nodes_.size() == 1 && !HasValue(type) && !IsAggregateType(type) &&
                       type != ReplyType::Nil && nodes_[0].Offset() == 0;
    if (!whole) return View().Text();
    std::string bytes = std::move(bytes_);
    bytes.resize(static_cast<std::size_t>(nodes_[0].value));
    *this = Reply();
    return bytes;
}

// --- ReplyBuilder ---

void ReplyBuilder::AddScalar(ReplyType type, std::string_view text, std::int64_t value) {
    Reply& r = reply_;
    const std::uint64_t offset = r.bytes_.size();
    r.bytes_.append(text);
    if (HasValue(type)) {
        r.nodes_.push_back(
            Reply::Node::Make(type, offset, static_cast<std::uint64_t>(value), static_cast<std::uint8_t>(text.size())));
    } else if (type == ReplyType::Nil) {
        r.nodes_.push_back(Reply::Node());
    } else {
        r.nodes_.push_back(Reply::Node::Make(type, offset, text.size()));
    }
}

void ReplyBuilder::StartString(ReplyType type) {
    reply_.nodes_.push_back(Reply::Node::Make(type, reply_.bytes_.size(), 0));
}

void ReplyBuilder::Append(std::string_view bytes, std::uint64_t stillDue) {
    std::string& buffer = reply_.bytes_;
    const std::size_t needed = buffer.size() + bytes.size();
    if (needed > buffer.capacity()) {
        // Doubling as the bytes come, but never past the string's end: a
        // claimed length reserves nothing that has not begun to arrive.
        const std::uint64_t atMost = needed + stillDue;
        buffer.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(atMost, std::max(needed, 2 * buffer.capacity()))));
    }
    buffer.append(bytes);
    reply_.nodes_.back().value += bytes.size();
}

void ReplyBuilder::EndString(std::size_t skip) {
    Reply::Node& node = reply_.nodes_.back();
    node = Reply::Node::Make(node.Type(), node.Offset() + skip, node.value - skip);
}

std::string_view ReplyBuilder::StringSoFar() const noexcept {
    const Reply::Node& node = reply_.nodes_.back();
    return std::string_view(reply_.bytes_)
        .substr(static_cast<std::size_t>(node.Offset()), static_cast<std::size_t>(node.value));
}

std::size_t ReplyBuilder::StartAggregate(ReplyType type, std::uint64_t count) {
    const std::size_t index = reply_.nodes_.size();
    reply_.nodes_.push_back(Reply::Node::Make(type, index + 1, count));
    return index;
}

void ReplyBuilder::EndAggregate(std::size_t index) {
    Reply::Node& node = reply_.nodes_[index];
    node = Reply::Node::Make(node.Type(), reply_.nodes_.size(), node.value);
}

void ReplyBuilder::DropFrom(const Mark& mark) {
    reply_.nodes_.resize(mark.nodes);
    reply_.bytes_.resize(mark.bytes);
}

Reply ReplyBuilder::Take() {
    Reply reply = std::move(reply_);
    reply_ = Reply();
    return reply;
}

}  // namespace redis
