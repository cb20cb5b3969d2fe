// The key grid's model: columns, read-only rows of cells, the selection with
// its list order, the current cell, and sorting by a column. The view (a
// back-end peer) reads it and reports the user's clicks and keys to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Backend.h"
#include "toolkit/CellValue.h"
#include "toolkit/GridRow.h"
#include "toolkit/Keys.h"

namespace toolkit {

class SortKeys;

enum class ColumnAutoSize { None, Fill, AllCells };

struct GridColumn {
    std::u16string Name;
    std::u16string HeaderText;
    int Width = 100;
    ColumnAutoSize AutoSizeMode = ColumnAutoSize::None;
    int MinimumWidth = 6;
    bool Visible = true;
};

enum class SortOrder { None, Ascending, Descending };

struct CellRef {
    std::size_t Row = 0;
    std::size_t Column = 0;
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

class GridModel {
public:
    GridModel();
    ~GridModel();
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    // Told of every change, after it is made.
    void SetObserver(std::function<void(GridChange)> observer) { observer_ = std::move(observer); }

    // A grid has at most kMaxColumns columns.
    static constexpr std::size_t kMaxColumns = 64;
    void AddColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& Columns() const { return columns_; }
    std::size_t ColumnCount() const { return columns_.size(); }
    void ScaleColumnWidths(float factor);

    // Rows are never changed once added: they are appended, reordered by a
    // sort or all removed.
    std::size_t RowCount() const { return order_.size(); }
    // Appends a row whose cells the row makes when asked. When the grid has
    // no current cell, the first displayed cell becomes current and the only
    // selected cell.
    void AddRow(std::unique_ptr<const GridRow> row);
    // Appends a row from values in column order (missing ones are empty).
    void AddRow(std::vector<CellValue> values);
    // Removes every row; the current cell, the selection and the sort go with them.
    void ClearRows();
    // A cell's value, made by its row.
    CellValue Value(std::size_t row, std::size_t column) const;
    std::u16string DisplayText(std::size_t row, std::size_t column) const { return CellText(Value(row, column)); }
    // The same of the n-th row appended (counted from the last ClearRows),
    // wherever a sort has put it: for a view that learns of rows in batches.
    std::u16string AppendedRowText(std::size_t appended, std::size_t column) const;

    std::optional<CellRef> CurrentCell() const;
    // First the cells of the rows selected whole, the row selected last
    // first, each row's cells in column order; then the cells selected one
    // by one, the one added last first.
    std::vector<CellRef> SelectedCells() const;
    bool IsSelected(CellRef cell) const;

    // A click on a cell: alone it selects that cell only; Control adds or
    // removes the cell; Shift selects the block from the anchor cell.
    void ClickCell(CellRef cell, Keys modifiers);
    // A click on a row header: the row selected whole, with the same modifiers.
    void SelectRow(std::size_t row, Keys modifiers);
    // The keyboard: moves the current cell by rows and visible columns,
    // selecting it alone, or extending the block from the anchor.
    void MoveCurrentCell(int rowDelta, int columnDelta, bool extend);

    // A left click on a column header: ascending, unless the column is sorted
    // ascending already. Hidden columns have no header to click.
    void ClickHeader(std::size_t column);
    // Rows compare by their values in the column: texts by the current
    // culture, points in time chronologically, nothing before anything when
    // ascending, other pairs by their texts; equal rows keep their order.
    void Sort(std::size_t column, SortOrder order);
    std::optional<std::size_t> SortedColumn() const { return sortedColumn_; }
    SortOrder SortDirection() const { return sortOrder_; }

private:
    struct Row {
        std::unique_ptr<const GridRow> cells;
        std::uint64_t selectedCells = 0;  // bit c: the cell of column c is selected
        std::uint32_t index = 0;          // its position in display order
        bool wholeSelected = false;
    };
    struct Position {
        Row* row;
        std::size_t column;
    };

    Row& RowAt(std::size_t index) const;
    std::optional<std::size_t> FirstVisibleColumn() const;
    std::size_t StepVisibleColumns(std::size_t column, int delta) const;
    void ClearSelection();
    void SelectCell(Position cell);
    void DeselectCell(Position cell);
    void SelectBlock(Position from, Position to);
    void SelectWholeRow(Row& row);
    // Each row's sort key of its value in the column, in display order;
    // mixed tells whether the column holds texts beside points in time.
    SortKeys ColumnKeys(std::size_t column, bool instantsByTime, bool& mixed) const;
    void Notify(GridChange change) const;

    std::vector<GridColumn> columns_;
    std::deque<Row> rows_;                 // in the order appended; a row stays where it is until cleared
    std::vector<Row*> order_;              // the rows in display order
    std::vector<Row*> selectedRows_;       // in order of selection
    std::vector<Position> selectedCells_;  // in order of selection
    std::optional<Position> current_;
    std::optional<Position> anchor_;
    std::optional<std::size_t> sortedColumn_;
    SortOrder sortOrder_ = SortOrder::None;
    std::function<void(GridChange)> observer_;
};

}  // namespace toolkit
