// A container that lays its children out in a table of styled columns and
// rows (see LayOutTable).
#pragma once

#include <map>
#include <vector>

#include "toolkit/Control.h"

namespace toolkit {

class TableLayoutPanel : public Control {
public:
    TableLayoutPanel() : Control(ControlKind::TableLayoutPanel) { SetTabStop(false); }

    std::vector<TableStyle>& ColumnStyles() { return columns_; }
    std::vector<TableStyle>& RowStyles() { return rows_; }
    // Adds a child in the cell (column, row).
    void Add(Control& child, int column, int row);
    // The cell of a child, (0, 0) for one added without a cell.
    std::pair<int, int> CellOf(const Control& child) const;

    // Absolute column widths and row heights scale with the contents.
    void Scale(SizeF factor) override;

protected:
    void OnLayout() override;

private:
    std::vector<TableStyle> columns_;
    std::vector<TableStyle> rows_;
    std::map<const Control*, std::pair<int, int>> cells_;
};

}  // namespace toolkit
