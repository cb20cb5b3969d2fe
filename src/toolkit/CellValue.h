// What a grid cell holds: nothing, a text, a point in time (UTC), or an
// object of the caller's that the grid shows by its ToString.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <typeinfo>
#include <variant>

namespace toolkit {

using UtcInstant = std::chrono::sys_time<std::chrono::milliseconds>;

class CellObject {
public:
    // T needs a ToString() returning std::u16string.
    template <class T>
    explicit CellObject(std::shared_ptr<const T> object)
        : object_(std::move(object)), type_(&typeid(T)), text_(&TextOf<T>) {}

    // The object, when it is a T; null otherwise.
    template <class T>
    std::shared_ptr<const T> As() const {
        return *type_ == typeid(T) ? std::static_pointer_cast<const T>(object_) : nullptr;
    }
    // A null object shows as the empty text.
    std::u16string ToString() const { return object_ ? text_(object_.get()) : std::u16string(); }

private:
    template <class T>
    static std::u16string TextOf(const void* object) {
        return static_cast<const T*>(object)->ToString();
    }

    std::shared_ptr<const void> object_;
    const std::type_info* type_;
    std::u16string (*text_)(const void*);
};

using CellValue = std::variant<std::monostate, std::u16string, UtcInstant, CellObject>;

// The grid's text form of a value: a text as it is, nothing as the empty
// text, an object by its ToString, and a point in time in the current
// culture's short date and short time patterns, or the date alone at
// midnight; times are shown as stored, in UTC. An instant the culture's
// calendar cannot show (years past what the system's calendar holds; the
// server allows expiry times up to the year 292,278,994) is shown in ISO 8601
// form instead, e.g. "+57970-01-01T00:00:00.000Z". Never fails for a culture's
// refusal.
std::u16string CellText(const CellValue& value);

// The ISO 8601 form of an instant in UTC, to the millisecond: years 0 to
// 9999 with four digits, others with a sign and at least five.
std::u16string IsoInstantText(UtcInstant instant);

}  // namespace toolkit
