// The user-interface font every toolkit window uses (the system's message
// font) and what it measures.
#pragma once

#include <windows.h>

#include <string_view>

#include "toolkit/Geometry.h"

namespace win32 {

class UiFont {
public:
    UiFont();
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    HFONT Handle() const { return font_; }
    HFONT Underlined() const { return underlined_; }
    // Average character width (over the Latin letters) and height.
    toolkit::SizeF AverageCharSize() const { return average_; }
    int Height() const { return height_; }
    toolkit::Size Measure(std::u16string_view text) const;

private:
    HFONT font_ = nullptr;
    HFONT underlined_ = nullptr;
    toolkit::SizeF average_;
    int height_ = 0;
};

}  // namespace win32
