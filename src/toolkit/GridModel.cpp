#include "toolkit/GridModel.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <variant>

#include "platform/Culture.h"
#include "toolkit/SortKeys.h"

namespace toolkit {
namespace {

constexpr std::uint64_t Bit(std::size_t column) { return std::uint64_t{1} << column; }

// The sort key of a cell's value: nothing first, then points in time by
// their instant, then texts by the culture's sort key; instantsByTime false,
// points in time go by their text like any other value.
enum class KeyKind : char { Instant = 1, Text = 2 };

void AppendSortKey(const CellValue& value, bool instantsByTime, const platform::Culture& culture, std::string& keys) {
    if (std::holds_alternative<std::monostate>(value)) return;  // the empty key comes first
    const auto* instant = std::get_if<UtcInstant>(&value);
    if (instant != nullptr && instantsByTime) {
        keys.push_back(static_cast<char>(KeyKind::Instant));
        // Most significant byte first, the sign bit flipped: byte order is time order.
        const auto bits = static_cast<std::uint64_t>(instant->time_since_epoch().count()) ^ Bit(63);
        for (int shift = 56; shift >= 0; shift -= 8) keys.push_back(static_cast<char>(bits >> shift));
        return;
    }
    keys.push_back(static_cast<char>(KeyKind::Text));
    culture.AppendSortKey(CellText(value), keys);
}

}  // namespace

GridModel::GridModel() = default;
GridModel::~GridModel() = default;

void GridModel::Notify(GridChange change) const {
    if (observer_) observer_(change);
}

void GridModel::AddColumns(std::vector<GridColumn> columns) {
    if (columns_.size() + columns.size() > kMaxColumns) throw std::invalid_argument("too many grid columns");
    for (GridColumn& column : columns) columns_.push_back(std::move(column));
    Notify(GridChange::Columns);
}

void GridModel::ScaleColumnWidths(float factor) {
    for (GridColumn& column : columns_) column.Width = static_cast<int>(column.Width * factor + 0.5f);
    Notify(GridChange::Columns);
}

GridModel::Row& GridModel::RowAt(std::size_t index) const {
    if (index >= order_.size()) throw std::out_of_range("grid row index out of range");
    return *order_[index];
}

CellValue GridModel::Value(std::size_t row, std::size_t column) const {
    const Row& r = RowAt(row);
    if (column >= columns_.size()) throw std::out_of_range("grid column index out of range");
    return r.cells->Value(column);
}

std::u16string GridModel::AppendedRowText(std::size_t appended, std::size_t column) const {
    if (appended >= rows_.size()) throw std::out_of_range("grid row index out of range");
    if (column >= columns_.size()) throw std::out_of_range("grid column index out of range");
    return CellText(rows_[appended].cells->Value(column));
}

void GridModel::AddRow(std::vector<CellValue> values) {
    if (values.size() > columns_.size()) throw std::invalid_argument("more values than grid columns");
    AddRow(std::make_unique<const ValuesRow>(std::move(values)));
}

void GridModel::AddRow(std::unique_ptr<const GridRow> cells) {
    if (cells == nullptr) throw std::invalid_argument("a grid row needs its cells");
    if (order_.size() >= UINT32_MAX) throw std::length_error("too many grid rows");
    Row& row = rows_.emplace_back();
    try {
        order_.push_back(&row);
    } catch (...) {
        rows_.pop_back();  // no row half added
        throw;
    }
    row.cells = std::move(cells);
    row.index = static_cast<std::uint32_t>(order_.size() - 1);
    Notify(GridChange::Appended);

    const std::optional<std::size_t> first = FirstVisibleColumn();
    if (current_ || !first) return;
    // The first displayed cell: the first row's first visible column.
    ClearSelection();
    const Position cell{order_.front(), *first};
    SelectCell(cell);
    current_ = anchor_ = cell;
    Notify(GridChange::Selection);
}

void GridModel::ClearRows() {
    selectedRows_.clear();
    selectedCells_.clear();
    current_.reset();
    anchor_.reset();
    // Swapped out, so that the memory of a large listing goes with it.
    std::vector<Row*>().swap(order_);
    std::deque<Row>().swap(rows_);
    // An empty table is in no order: rows that come next are not sorted.
    sortedColumn_.reset();
    sortOrder_ = SortOrder::None;
    Notify(GridChange::Rows);
    Notify(GridChange::Selection);
    Notify(GridChange::Sort);
}

std::optional<CellRef> GridModel::CurrentCell() const {
    if (!current_) return std::nullopt;
    return CellRef{current_->row->index, current_->column};
}

std::vector<CellRef> GridModel::SelectedCells() const {
    std::vector<CellRef> cells;
    for (auto row = selectedRows_.rbegin(); row != selectedRows_.rend(); ++row) {
        for (std::size_t column = 0; column < columns_.size(); ++column) cells.push_back({(*row)->index, column});
    }
    for (auto cell = selectedCells_.rbegin(); cell != selectedCells_.rend(); ++cell) {
        if (!cell->row->wholeSelected) cells.push_back({cell->row->index, cell->column});
    }
    return cells;
}

bool GridModel::IsSelected(CellRef cell) const {
    const Row& row = RowAt(cell.Row);
    return row.wholeSelected || (cell.Column < columns_.size() && (row.selectedCells & Bit(cell.Column)) != 0);
}

std::optional<std::size_t> GridModel::FirstVisibleColumn() const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].Visible) return i;
    }
    return std::nullopt;
}

std::size_t GridModel::StepVisibleColumns(std::size_t column, int delta) const {
    // Stops at the last visible column there is in that direction.
    std::size_t at = column;
    while (delta != 0) {
        std::optional<std::size_t> next;
        if (delta > 0) {
            for (std::size_t i = at + 1; i < columns_.size() && !next; ++i) {
                if (columns_[i].Visible) next = i;
            }
        } else {
            for (std::size_t i = at; i > 0 && !next; --i) {
                if (columns_[i - 1].Visible) next = i - 1;
            }
        }
        if (!next) break;
        at = *next;
        delta += delta > 0 ? -1 : 1;
    }
    return at;
}

void GridModel::ClearSelection() {
    for (Row* row : selectedRows_) row->wholeSelected = false;
    for (const Position& cell : selectedCells_) cell.row->selectedCells &= ~Bit(cell.column);
    selectedRows_.clear();
    selectedCells_.clear();
}

void GridModel::SelectCell(Position cell) {
    if ((cell.row->selectedCells & Bit(cell.column)) != 0) return;
    cell.row->selectedCells |= Bit(cell.column);
    selectedCells_.push_back(cell);
}

void GridModel::DeselectCell(Position cell) {
    cell.row->selectedCells &= ~Bit(cell.column);
    std::erase_if(selectedCells_, [&](const Position& p) { return p.row == cell.row && p.column == cell.column; });
}

void GridModel::SelectBlock(Position from, Position to) {
    const std::size_t top = std::min(from.row->index, to.row->index);
    const std::size_t bottom = std::max(from.row->index, to.row->index);
    const std::size_t left = std::min(from.column, to.column);
    const std::size_t right = std::max(from.column, to.column);
    for (std::size_t r = top; r <= bottom; ++r) {
        for (std::size_t c = left; c <= right; ++c) {
            if (columns_[c].Visible) SelectCell({order_[r], c});
        }
    }
}

void GridModel::SelectWholeRow(Row& row) {
    if (row.wholeSelected) return;
    row.wholeSelected = true;
    selectedRows_.push_back(&row);
}

void GridModel::ClickCell(CellRef cell, Keys modifiers) {
    Row& row = RowAt(cell.Row);
    if (cell.Column >= columns_.size() || !columns_[cell.Column].Visible) return;
    const Position clicked{&row, cell.Column};
    const bool control = HasAny(modifiers, Keys::Control);
    const bool shift = HasAny(modifiers, Keys::Shift);
    if (shift) {
        const Position from = anchor_.value_or(clicked);
        if (!control) ClearSelection();
        SelectBlock(from, clicked);
        anchor_ = from;
    } else if (control) {
        if ((row.selectedCells & Bit(cell.Column)) != 0) {
            DeselectCell(clicked);
        } else {
            SelectCell(clicked);
        }
        anchor_ = clicked;
    } else {
        ClearSelection();
        SelectCell(clicked);
        anchor_ = clicked;
    }
    current_ = clicked;
    Notify(GridChange::Selection);
}

void GridModel::SelectRow(std::size_t index, Keys modifiers) {
    Row& row = RowAt(index);
    const std::optional<std::size_t> first = FirstVisibleColumn();
    if (!first) return;
    const Position clicked{&row, *first};
    const bool control = HasAny(modifiers, Keys::Control);
    const bool shift = HasAny(modifiers, Keys::Shift);
    if (shift) {
        const Position from = anchor_.value_or(clicked);
        if (!control) ClearSelection();
        const std::size_t top = std::min<std::size_t>(from.row->index, index);
        const std::size_t bottom = std::max<std::size_t>(from.row->index, index);
        for (std::size_t r = top; r <= bottom; ++r) SelectWholeRow(*order_[r]);
        anchor_ = from;
    } else if (control) {
        if (row.wholeSelected) {
            row.wholeSelected = false;
            std::erase(selectedRows_, &row);
        } else {
            SelectWholeRow(row);
        }
        anchor_ = clicked;
    } else {
        ClearSelection();
        SelectWholeRow(row);
        anchor_ = clicked;
    }
    current_ = clicked;
    Notify(GridChange::Selection);
}

void GridModel::MoveCurrentCell(int rowDelta, int columnDelta, bool extend) {
    if (order_.empty()) return;
    const std::optional<std::size_t> first = FirstVisibleColumn();
    if (!first) return;
    const Position from = current_.value_or(Position{order_.front(), *first});
    const auto last = static_cast<long long>(order_.size()) - 1;
    const long long target = std::clamp(static_cast<long long>(from.row->index) + rowDelta, 0LL, last);
    const Position to{order_[static_cast<std::size_t>(target)], StepVisibleColumns(from.column, columnDelta)};
    ClearSelection();
    if (extend) {
        const Position start = anchor_.value_or(from);
        SelectBlock(start, to);
        anchor_ = start;
    } else {
        SelectCell(to);
        anchor_ = to;
    }
    current_ = to;
    Notify(GridChange::Selection);
}

void GridModel::ClickHeader(std::size_t column) {
    if (column >= columns_.size() || !columns_[column].Visible) return;
    const bool ascendingNow = sortedColumn_ == column && sortOrder_ == SortOrder::Ascending;
    Sort(column, ascendingNow ? SortOrder::Descending : SortOrder::Ascending);
}

SortKeys GridModel::ColumnKeys(std::size_t column, bool instantsByTime, bool& mixed) const {
    const platform::Culture& culture = platform::CurrentCulture();
    SortKeys keys;
    keys.Reserve(order_.size(), order_.size() * 16);
    bool instants = false, texts = false;
    for (const Row* row : order_) {
        const CellValue value = row->cells->Value(column);
        instants = instants || std::holds_alternative<UtcInstant>(value);
        texts = texts || std::holds_alternative<std::u16string>(value) || std::holds_alternative<CellObject>(value);
        AppendSortKey(value, instantsByTime, culture, keys.Buffer());
        keys.EndKey();
    }
    mixed = instants && texts;
    return keys;
}

void GridModel::Sort(std::size_t column, SortOrder order) {
    if (column >= columns_.size()) throw std::out_of_range("grid column index out of range");
    if (order == SortOrder::None) throw std::invalid_argument("a sort needs a direction");

    // A column that holds texts beside points in time has those compared by their text too.
    bool mixed = false;
    SortKeys keys = ColumnKeys(column, true, mixed);
    if (mixed) keys = ColumnKeys(column, false, mixed);

    std::vector<Row*> sorted;
    sorted.reserve(order_.size());
    for (const std::size_t position : keys.Order(order == SortOrder::Descending)) sorted.push_back(order_[position]);
    order_ = std::move(sorted);
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i]->index = static_cast<std::uint32_t>(i);
    sortedColumn_ = column;
    sortOrder_ = order;
    Notify(GridChange::Rows);
    Notify(GridChange::Sort);
}

}  // namespace toolkit
