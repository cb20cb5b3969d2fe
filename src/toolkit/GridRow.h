// One row of a grid: the values of its cells, made each time the grid asks
// for one, so that a row holds no more than its object needs to make them.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "toolkit/CellValue.h"

namespace toolkit {

class GridRow {
public:
    virtual ~GridRow() = default;
    // The value in a column; a column the row has no value for holds nothing.
    virtual CellValue Value(std::size_t column) const = 0;
};

// A row of values given in column order.
class ValuesRow final : public GridRow {
public:
    explicit ValuesRow(std::vector<CellValue> values) : values_(std::move(values)) {}
    CellValue Value(std::size_t column) const override {
        return column < values_.size() ? values_[column] : CellValue();
    }

private:
    std::vector<CellValue> values_;
};

}  // namespace toolkit
