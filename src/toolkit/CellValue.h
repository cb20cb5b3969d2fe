// What a grid cell holds: nothing, a text, a point in time (UTC), or an
// object of the caller's that the grid shows by its ToString.
#pragma once

#include <any>
#include <chrono>
#include <memory>
#include <string>
#include <variant>

namespace toolkit {

using UtcInstant = std::chrono::sys_time<std::chrono::milliseconds>;

class CellObject {
public:
    // T needs a ToString() returning std::u16string.
    template <class T>
    explicit CellObject(std::shared_ptr<const T> object) : object_(std::move(object)), text_(&TextOf<T>) {}

    // The object, when it is a T; null otherwise.
    template <class T>
    std::shared_ptr<const T> As() const {
        const auto* held = std::any_cast<std::shared_ptr<const T>>(&object_);
        return held != nullptr ? *held : nullptr;
    }
    std::u16string ToString() const { return text_(object_); }

private:
    template <class T>
    static std::u16string TextOf(const std::any& object) {
        return std::any_cast<const std::shared_ptr<const T>&>(object)->ToString();
    }

    std::any object_;
    std::u16string (*text_)(const std::any&);
};

using CellValue = std::variant<std::monostate, std::u16string, UtcInstant, CellObject>;

// The grid's text form of a value: a text as it is, nothing as the empty
// text, an object by its ToString, and a point in time in the current
// culture's short date and short time patterns, or the date alone at
// midnight; times are shown as stored, in UTC.
std::u16string CellText(const CellValue& value);

}  // namespace toolkit
