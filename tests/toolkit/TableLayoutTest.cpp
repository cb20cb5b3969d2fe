#include "toolkit/TableLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using toolkit::Anchors;
using toolkit::DockStyle;
using toolkit::Padding;
using toolkit::Rect;
using toolkit::SizeType;
using toolkit::TableItem;
using toolkit::TableStyle;

constexpr Padding kControlMargin = Padding::All(3);
constexpr Padding kLabelMargin{3, 0, 3, 0};

TableItem Filling(int column, int row) {
    return {column, row, kControlMargin, DockStyle::Fill, Anchors::TopLeft, {}, {}};
}
TableItem TextLine(int column, int row, int height) {
    return {column, row, kControlMargin, DockStyle::Fill, Anchors::TopLeft, {}, height};
}
TableItem Label(int column, int row, int width, int height) {
    return {column, row, kLabelMargin, DockStyle::None, Anchors::TopLeft, {width, height}, {}};
}

struct TableCase {
    const char* name;
    std::vector<TableStyle> columns;
    std::vector<TableStyle> rows;
    std::vector<TableItem> items;
    toolkit::Size available;
    std::vector<Rect> expected;
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class DesignTables : public testing::TestWithParam<TableCase> {};

// The panel's and the About window's tables at the design scale, with the
// sizes the design font gives the labels and the text box.
TEST_P(DesignTables, PlaceEveryControlWhereTheDesignHasIt) {
    const TableCase& c = GetParam();
    const auto result = toolkit::LayOutTable(c.columns, c.rows, c.items, c.available);
    ASSERT_EQ(result.Bounds.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.Bounds[i], c.expected[i]);
    }
}

const TableStyle kPercent100{SizeType::Percent, 100};
const TableStyle kPercent50{SizeType::Percent, 50};
const TableStyle kAuto{SizeType::AutoSize, 0};
const TableStyle kThird{SizeType::Percent, 33.333332f};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layout, DesignTables,
    testing::Values(
        TableCase{"PanelOuterTable",
                  {kPercent100},
                  {{SizeType::Absolute, 45}, kPercent100, {SizeType::Absolute, 40}},
                  {Filling(0, 1), Filling(0, 0), Filling(0, 2)},
                  {914, 600},
                  {{3, 48, 908, 509}, {3, 3, 908, 39}, {3, 563, 908, 34}}},
        TableCase{"PanelTopRow",
                  {kAuto, kPercent100, {SizeType::Absolute, 100}},
                  {{SizeType::Absolute, 20}},
                  {Filling(2, 0), TextLine(1, 0, 27), Label(0, 0, 93, 20)},
                  {908, 39},
                  {{811, 3, 94, 33}, {102, 3, 703, 27}, {3, 0, 93, 20}}},
        TableCase{"AboutOuterTable",
                  {{SizeType::Percent, 24.08377f}, {SizeType::Percent, 75.91623f}},
                  {kThird, kThird, kThird},
                  {Filling(0, 0), Filling(1, 0), Filling(0, 1), Filling(1, 1), Filling(0, 2), Filling(1, 2)},
                  {764, 394},
                  {{3, 3, 178, 125},
                   {187, 3, 574, 125},
                   {3, 134, 178, 125},
                   {187, 134, 574, 125},
                   {3, 265, 178, 126},
                   {187, 265, 574, 126}}},
        TableCase{"AboutCaptionCell",
                  {{SizeType::Absolute, 20}, kAuto, kPercent100},
                  {kPercent50, kAuto, kPercent50},
                  {Label(1, 1, 57, 20)},
                  {178, 125},
                  {{23, 52, 57, 20}}},
        TableCase{"AboutLastCaptionCell",
                  {{SizeType::Absolute, 20}, kAuto, kPercent100},
                  {kPercent50, kAuto, kPercent50},
                  {Label(1, 1, 56, 20)},
                  {178, 126},
                  {{23, 53, 56, 20}}},
        TableCase{"AboutValueCellCentresItsLabel",
                  {kPercent50, kAuto, kPercent50},
                  {kPercent50, kAuto, kPercent50},
                  {Label(1, 1, 107, 20)},
                  {574, 125},
                  {{233, 52, 107, 20}}},
        TableCase{"AboutLinkCell",
                  {kPercent50, kAuto, kPercent50},
                  {kPercent50, kAuto, kPercent50},
                  {Label(1, 1, 444, 20)},
                  {574, 126},
                  {{65, 53, 444, 20}}}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(TableLayout, PercentTracksShareTheRestAndTheLastTakesTheRemainder) {
    const auto result = toolkit::LayOutTable({{SizeType::Absolute, 10}, {SizeType::Percent, 1}, {SizeType::Percent, 2}},
                                             {}, {}, {110, 0});
    EXPECT_EQ(result.ColumnWidths, (std::vector<int>{10, 33, 67}));
}

TEST(TableLayout, WithoutPercentTracksTheLastTakesTheSpaceLeftOver) {
    const auto result = toolkit::LayOutTable({{SizeType::Absolute, 10}, {SizeType::Absolute, 20}},
                                             {{SizeType::Absolute, 5}}, {}, {100, 50});
    EXPECT_EQ(result.ColumnWidths, (std::vector<int>{10, 90}));
    EXPECT_EQ(result.RowHeights, (std::vector<int>{50}));
}

TEST(TableLayout, PercentTracksGetNothingWhenFixedOnesOverflow) {
    const auto result =
        toolkit::LayOutTable({{SizeType::Absolute, 80}, kPercent100, {SizeType::Absolute, 40}}, {}, {}, {100, 10});
    EXPECT_EQ(result.ColumnWidths, (std::vector<int>{80, 0, 40}));
}

TEST(TableLayout, CellsBeyondTheStylesSizeToTheirContents) {
    const auto result = toolkit::LayOutTable({kPercent100}, {}, {Label(1, 0, 30, 10), Label(0, 1, 5, 12)}, {200, 100});
    // Column 1 has no style: AutoSize, the label and its margins.
    EXPECT_EQ(result.ColumnWidths, (std::vector<int>{164, 36}));
    // No row styles and no percent rows: the last row takes what is left.
    EXPECT_EQ(result.RowHeights, (std::vector<int>{10, 90}));
}

TEST(TableLayout, AnchorsPlaceAControlInsideItsCell) {
    struct Case {
        Anchors anchor;
        Rect expected;
    };
    const Case cases[] = {
        {Anchors::TopLeft, {3, 3, 20, 10}},
        {Anchors::None, {40, 45, 20, 10}},  // centred both ways
        {Anchors::Right | Anchors::Bottom, {77, 87, 20, 10}},
        {Anchors::Left | Anchors::Right, {3, 45, 94, 10}},  // stretched across, centred down
        {Anchors::All, {3, 3, 94, 94}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const TableItem item{0, 0, kControlMargin, DockStyle::None, c.anchor, {20, 10}, {}};
        const auto result = toolkit::LayOutTable({kPercent100}, {kPercent100}, {item}, {100, 100});
        EXPECT_EQ(result.Bounds.front(), c.expected);
    }
}

TEST(TableLayout, ATextLineKeepsItsHeightWhenItFillsATallCell) {
    const auto result = toolkit::LayOutTable({kPercent100}, {kPercent100}, {TextLine(0, 0, 27)}, {100, 80});
    EXPECT_EQ(result.Bounds.front(), (Rect{3, 3, 94, 27}));
}

}  // namespace
