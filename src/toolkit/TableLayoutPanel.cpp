#include "toolkit/TableLayoutPanel.h"

namespace toolkit {

void TableLayoutPanel::Add(Control& child, int column, int row) {
    cells_[&child] = {column, row};
    Control::Add(child);
}

std::pair<int, int> TableLayoutPanel::CellOf(const Control& child) const {
    const auto found = cells_.find(&child);
    return found == cells_.end() ? std::pair<int, int>{0, 0} : found->second;
}

void TableLayoutPanel::Scale(SizeF factor) {
    for (TableStyle& style : columns_) {
        if (style.Type == SizeType::Absolute) style.Size *= factor.Width;
    }
    for (TableStyle& style : rows_) {
        if (style.Type == SizeType::Absolute) style.Size *= factor.Height;
    }
    Control::Scale(factor);
}

void TableLayoutPanel::OnLayout() {
    std::vector<Control*> placed;
    std::vector<TableItem> items;
    for (Control* child : Controls()) {
        if (!child->Visible()) continue;
        const auto [column, row] = CellOf(*child);
        items.push_back({column, row, child->Margin(), child->Dock(), child->Anchor(), child->PreferredSize(),
                         child->FixedHeight()});
        placed.push_back(child);
    }
    const TableLayoutResult layout = LayOutTable(columns_, rows_, items, ClientSize());
    for (std::size_t i = 0; i < placed.size(); ++i) placed[i]->ApplyBounds(layout.Bounds[i]);
}

}  // namespace toolkit
