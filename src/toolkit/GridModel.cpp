#include "toolkit/GridModel.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

#include "platform/Culture.h"

namespace toolkit {

struct GridModel::Row {
    std::vector<CellValue> cells;
    std::size_t index = 0;
    bool wholeSelected = false;
    std::vector<bool> cellSelected;
};

namespace {

// A cell's value prepared for sorting: computed once per row, compared often.
struct SortKey {
    enum class Kind { Empty, Instant, Text } kind = Kind::Empty;
    UtcInstant instant{};
    std::string text;  // the culture's sort key of the value's text
};

int Compare(const SortKey& a, const SortKey& b) {
    using Kind = SortKey::Kind;
    if (a.kind == Kind::Empty || b.kind == Kind::Empty) {
        return (a.kind == Kind::Empty ? 0 : 1) - (b.kind == Kind::Empty ? 0 : 1);
    }
    if (a.kind == Kind::Instant && b.kind == Kind::Instant) {
        return a.instant < b.instant ? -1 : (b.instant < a.instant ? 1 : 0);
    }
    const int order = a.text.compare(b.text);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

GridModel::GridModel() = default;
GridModel::~GridModel() = default;

void GridModel::Notify(GridChange change) const {
    if (observer_) observer_(change);
}

void GridModel::AddColumns(std::vector<GridColumn> columns) {
    for (GridColumn& column : columns) columns_.push_back(std::move(column));
    for (auto& row : rows_) {
        row->cells.resize(columns_.size());
        row->cellSelected.resize(columns_.size());
    }
    Notify(GridChange::Columns);
}

void GridModel::ScaleColumnWidths(float factor) {
    for (GridColumn& column : columns_) column.Width = static_cast<int>(column.Width * factor + 0.5f);
    Notify(GridChange::Columns);
}

GridModel::Row& GridModel::RowAt(std::size_t index) const {
    if (index >= rows_.size()) throw std::out_of_range("grid row index out of range");
    return *rows_[index];
}

const CellValue& GridModel::Value(std::size_t row, std::size_t column) const {
    const Row& r = RowAt(row);
    if (column >= r.cells.size()) throw std::out_of_range("grid column index out of range");
    return r.cells[column];
}

void GridModel::AddRow(std::vector<CellValue> values) {
    if (values.size() > columns_.size()) throw std::invalid_argument("more values than grid columns");
    auto row = std::make_unique<Row>();
    values.resize(columns_.size());
    row->cells = std::move(values);
    row->cellSelected.assign(columns_.size(), false);
    row->index = rows_.size();
    rows_.push_back(std::move(row));
    Notify(GridChange::Appended);

    const std::optional<std::size_t> first = FirstVisibleColumn();
    if (current_ || !first) return;
    // The first displayed cell: the first row's first visible column.
    ClearSelection();
    const Position cell{rows_.front().get(), *first};
    SelectCell(cell);
    current_ = anchor_ = cell;
    Notify(GridChange::Selection);
}

void GridModel::ClearRows() {
    selectedRows_.clear();
    selectedCells_.clear();
    current_.reset();
    anchor_.reset();
    rows_.clear();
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
    return row.wholeSelected || (cell.Column < row.cellSelected.size() && row.cellSelected[cell.Column]);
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
    for (const Position& cell : selectedCells_) cell.row->cellSelected[cell.column] = false;
    selectedRows_.clear();
    selectedCells_.clear();
}

void GridModel::SelectCell(Position cell) {
    if (cell.row->cellSelected[cell.column]) return;
    cell.row->cellSelected[cell.column] = true;
    selectedCells_.push_back(cell);
}

void GridModel::DeselectCell(Position cell) {
    cell.row->cellSelected[cell.column] = false;
    std::erase_if(selectedCells_, [&](const Position& p) { return p.row == cell.row && p.column == cell.column; });
}

void GridModel::SelectBlock(Position from, Position to) {
    const std::size_t top = std::min(from.row->index, to.row->index);
    const std::size_t bottom = std::max(from.row->index, to.row->index);
    const std::size_t left = std::min(from.column, to.column);
    const std::size_t right = std::max(from.column, to.column);
    for (std::size_t r = top; r <= bottom; ++r) {
        for (std::size_t c = left; c <= right; ++c) {
            if (columns_[c].Visible) SelectCell({rows_[r].get(), c});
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
        if (row.cellSelected[cell.Column]) {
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
        const std::size_t top = std::min(from.row->index, index);
        const std::size_t bottom = std::max(from.row->index, index);
        for (std::size_t r = top; r <= bottom; ++r) SelectWholeRow(*rows_[r]);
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
    if (rows_.empty()) return;
    const std::optional<std::size_t> first = FirstVisibleColumn();
    if (!first) return;
    const Position from = current_.value_or(Position{rows_.front().get(), *first});
    const auto last = static_cast<long long>(rows_.size()) - 1;
    const long long target = std::clamp(static_cast<long long>(from.row->index) + rowDelta, 0LL, last);
    const Position to{rows_[static_cast<std::size_t>(target)].get(), StepVisibleColumns(from.column, columnDelta)};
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

void GridModel::Sort(std::size_t column, SortOrder order) {
    if (column >= columns_.size()) throw std::out_of_range("grid column index out of range");
    if (order == SortOrder::None) throw std::invalid_argument("a sort needs a direction");

    // Points in time compare as such only among themselves; next to a text
    // they compare by their text form too.
    bool onlyInstants = true;
    for (const auto& row : rows_) {
        const CellValue& value = row->cells[column];
        if (!std::holds_alternative<std::monostate>(value) && !std::holds_alternative<UtcInstant>(value)) {
            onlyInstants = false;
        }
    }
    const platform::Culture& culture = platform::CurrentCulture();
    std::vector<SortKey> keys(rows_.size());
    for (const auto& row : rows_) {
        const CellValue& value = row->cells[column];
        SortKey& key = keys[row->index];
        if (std::holds_alternative<std::monostate>(value)) continue;
        if (const auto* instant = std::get_if<UtcInstant>(&value)) {
            key.kind = SortKey::Kind::Instant;
            key.instant = *instant;
            if (onlyInstants) continue;
        } else {
            key.kind = SortKey::Kind::Text;
        }
        key.text = culture.SortKey(CellText(value));
    }

    const bool descending = order == SortOrder::Descending;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
        const int c = Compare(keys[a->index], keys[b->index]);
        return descending ? c > 0 : c < 0;
    });
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->index = i;
    sortedColumn_ = column;
    sortOrder_ = order;
    Notify(GridChange::Rows);
    Notify(GridChange::Sort);
}

}  // namespace toolkit
