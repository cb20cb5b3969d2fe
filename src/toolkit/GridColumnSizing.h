// How the grid's view sizes its columns.
#pragma once

#include <vector>

#include "toolkit/GridModel.h"

namespace toolkit {

// Hidden columns get 0; AllCells columns the width the view measured over
// their header and every cell (contentWidths, by column); the others their
// Width; Fill columns share what is left of the available width. None goes
// below its minimum width.
std::vector<int> SizeGridColumns(const std::vector<GridColumn>& columns, int availableWidth,
                                 const std::vector<int>& contentWidths);

}  // namespace toolkit
