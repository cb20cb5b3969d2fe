// The table layout as a pure function: column and row styles, the cells'
// controls with their margins, dock and anchors, and the space available give
// every column width, row height and control rectangle.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/Geometry.h"

namespace toolkit {

enum class SizeType { AutoSize, Absolute, Percent };

// Size is ignored for AutoSize.
struct TableStyle {
    SizeType Type = SizeType::AutoSize;
    float Size = 0;
};

enum class DockStyle { None, Fill };

enum class Anchors : std::uint8_t {
    None = 0,
    Top = 1,
    Bottom = 2,
    Left = 4,
    Right = 8,
    TopLeft = Top | Left,
    All = Top | Bottom | Left | Right,
};

constexpr Anchors operator|(Anchors a, Anchors b) {
    return static_cast<Anchors>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasAnchor(Anchors anchors, Anchors edge) {
    return (static_cast<std::uint8_t>(anchors) & static_cast<std::uint8_t>(edge)) != 0;
}

struct TableItem {
    int Column = 0;
    int Row = 0;
    Padding Margin;
    DockStyle Dock = DockStyle::None;
    Anchors Anchor = Anchors::TopLeft;
    // The control's own size: what it keeps when it neither fills nor stretches,
    // and what it asks of an AutoSize column or row.
    toolkit::Size Size;
    // Single-line text boxes keep their height even when they fill their cell.
    std::optional<int> FixedHeight;
};

struct TableLayoutResult {
    std::vector<int> ColumnWidths;
    std::vector<int> RowHeights;
    std::vector<Rect> Bounds;  // one per item, in item order
};

// Absolute columns (rows) take their size, to the nearest pixel, and AutoSize
// ones what their controls ask for, first; Percent ones
// share what is left in proportion, the last of them taking the rounding
// remainder. Without a Percent style, space left over goes to the last column
// (row). A table with more cells than styles treats the extra ones as AutoSize.
TableLayoutResult LayOutTable(const std::vector<TableStyle>& columns, const std::vector<TableStyle>& rows,
                              const std::vector<TableItem>& items, Size available);

}  // namespace toolkit
