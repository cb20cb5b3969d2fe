#include "toolkit/TableLayout.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

// Sizes of one axis: the styles, the space, and per track the largest extent
// that its AutoSize items ask for.
std::vector<int> SizeTracks(std::vector<TableStyle> styles, std::size_t count, const std::vector<int>& autoSizes,
                            int available) {
    styles.resize(std::max(styles.size(), count));
    std::vector<int> sizes(styles.size(), 0);
    int used = 0;
    double totalPercent = 0;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        switch (styles[i].Type) {
            case SizeType::Absolute:
                sizes[i] = static_cast<int>(std::lround(styles[i].Size));
                break;
            case SizeType::AutoSize:
                sizes[i] = i < autoSizes.size() ? autoSizes[i] : 0;
                break;
            case SizeType::Percent:
                totalPercent += styles[i].Size;
                break;
        }
        used += sizes[i];
    }
    const int remaining = std::max(0, available - used);
    if (totalPercent > 0) {
        int given = 0;
        std::size_t last = 0;
        for (std::size_t i = 0; i < styles.size(); ++i) {
            if (styles[i].Type != SizeType::Percent) continue;
            sizes[i] = static_cast<int>(std::floor(remaining * (styles[i].Size / totalPercent)));
            given += sizes[i];
            last = i;
        }
        sizes[last] += remaining - given;
    } else if (!sizes.empty()) {
        sizes.back() += remaining;
    }
    return sizes;
}

int Offset(const std::vector<int>& sizes, int index) {
    int offset = 0;
    for (int i = 0; i < index; ++i) offset += sizes[static_cast<std::size_t>(i)];
    return offset;
}

// One axis of a control's place in its cell: stretch between both anchored
// edges, keep to one, or centre when anchored to neither.
void Place(int cellStart, int cellSize, int marginBefore, int marginAfter, bool before, bool after, int ownSize,
           int& start, int& size) {
    const int inner = cellSize - marginBefore - marginAfter;
    if (before && after) {
        start = cellStart + marginBefore;
        size = inner;
    } else if (before) {
        start = cellStart + marginBefore;
        size = ownSize;
    } else if (after) {
        start = cellStart + cellSize - marginAfter - ownSize;
        size = ownSize;
    } else {
        start = cellStart + marginBefore + (inner - ownSize) / 2;
        size = ownSize;
    }
}

}  // namespace

TableLayoutResult LayOutTable(const std::vector<TableStyle>& columns, const std::vector<TableStyle>& rows,
                              const std::vector<TableItem>& items, Size available) {
    std::size_t columnCount = columns.size();
    std::size_t rowCount = rows.size();
    for (const TableItem& item : items) {
        columnCount = std::max(columnCount, static_cast<std::size_t>(item.Column) + 1);
        rowCount = std::max(rowCount, static_cast<std::size_t>(item.Row) + 1);
    }
    std::vector<int> autoWidths(columnCount, 0);
    std::vector<int> autoHeights(rowCount, 0);
    for (const TableItem& item : items) {
        const int height = item.FixedHeight.value_or(item.Size.Height);
        auto& width = autoWidths[static_cast<std::size_t>(item.Column)];
        auto& rowHeight = autoHeights[static_cast<std::size_t>(item.Row)];
        width = std::max(width, item.Size.Width + item.Margin.Horizontal());
        rowHeight = std::max(rowHeight, height + item.Margin.Vertical());
    }

    TableLayoutResult result;
    result.ColumnWidths = SizeTracks(columns, columnCount, autoWidths, available.Width);
    result.RowHeights = SizeTracks(rows, rowCount, autoHeights, available.Height);
    for (const TableItem& item : items) {
        const Rect cell{Offset(result.ColumnWidths, item.Column), Offset(result.RowHeights, item.Row),
                        result.ColumnWidths[static_cast<std::size_t>(item.Column)],
                        result.RowHeights[static_cast<std::size_t>(item.Row)]};
        Rect bounds;
        const bool fill = item.Dock == DockStyle::Fill;
        Place(cell.X, cell.Width, item.Margin.Left, item.Margin.Right, fill || HasAnchor(item.Anchor, Anchors::Left),
              fill || HasAnchor(item.Anchor, Anchors::Right), item.Size.Width, bounds.X, bounds.Width);
        // A fixed height never stretches: it keeps to the top when filling.
        const bool top = fill || HasAnchor(item.Anchor, Anchors::Top);
        const bool bottom = HasAnchor(item.Anchor, Anchors::Bottom);
        if (item.FixedHeight) {
            Place(cell.Y, cell.Height, item.Margin.Top, item.Margin.Bottom, top, bottom && !top, *item.FixedHeight,
                  bounds.Y, bounds.Height);
        } else {
            Place(cell.Y, cell.Height, item.Margin.Top, item.Margin.Bottom, top, fill || bottom, item.Size.Height,
                  bounds.Y, bounds.Height);
        }
        result.Bounds.push_back(bounds);
    }
    return result;
}

}  // namespace toolkit
