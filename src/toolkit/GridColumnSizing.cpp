#include "toolkit/GridColumnSizing.h"

#include <algorithm>

namespace toolkit {

std::vector<int> SizeGridColumns(const std::vector<GridColumn>& columns, int availableWidth,
                                 const std::vector<int>& contentWidths) {
    std::vector<int> widths(columns.size(), 0);
    int used = 0;
    int fillColumns = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const GridColumn& column = columns[i];
        if (!column.Visible) continue;
        switch (column.AutoSizeMode) {
            case ColumnAutoSize::Fill:
                ++fillColumns;
                continue;
            case ColumnAutoSize::AllCells:
                widths[i] = i < contentWidths.size() ? contentWidths[i] : column.MinimumWidth;
                break;
            case ColumnAutoSize::None:
                widths[i] = column.Width;
                break;
        }
        widths[i] = std::max(widths[i], column.MinimumWidth);
        used += widths[i];
    }
    if (fillColumns == 0) return widths;
    const int left = std::max(0, availableWidth - used);
    int given = 0;
    int seen = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].Visible || columns[i].AutoSizeMode != ColumnAutoSize::Fill) continue;
        ++seen;
        // The last fill column takes the rounding remainder.
        const int share = seen == fillColumns ? left - given : left / fillColumns;
        given += share;
        widths[i] = std::max(share, columns[i].MinimumWidth);
    }
    return widths;
}

}  // namespace toolkit
