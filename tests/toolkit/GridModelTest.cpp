#include "toolkit/GridModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeCulture.h"
#include "toolkit/GridColumnSizing.h"

namespace {

using namespace std::chrono_literals;
using toolkit::CellRef;
using toolkit::CellValue;
using toolkit::ColumnAutoSize;
using toolkit::GridColumn;
using toolkit::Keys;
using toolkit::SortOrder;
using toolkit::UtcInstant;

// What the key table's Obj cell holds: an object shown by its ToString.
struct RowObject {
    std::u16string name;
    std::u16string ToString() const { return u"object " + name; }
};

constexpr UtcInstant At(std::chrono::sys_days day, std::chrono::milliseconds time = 0ms) { return day + time; }

struct Row {
    std::u16string key;
    std::optional<UtcInstant> expiry = {};
    std::u16string size = {};
};

class GridModelTest : public testing::Test {
protected:
    GridModelTest() {
        model.AddColumns({{u"Key", u"Key", 100, ColumnAutoSize::Fill},
                          {u"Expiry", u"Expiration", 125},
                          {u"Size", u"Size", 65, ColumnAutoSize::AllCells},
                          {u"Obj", u"Obj", 125, ColumnAutoSize::None, 6, false}});
    }

    void Add(const Row& row) {
        CellValue expiry;
        if (row.expiry) expiry = *row.expiry;
        model.AddRow(
            {row.key, expiry, row.size, toolkit::CellObject(std::make_shared<const RowObject>(RowObject{row.key}))});
    }
    void Fill(const std::vector<Row>& rows) {
        for (const Row& row : rows) Add(row);
    }
    std::vector<std::u16string> Keys() const {
        std::vector<std::u16string> keys;
        for (std::size_t i = 0; i < model.RowCount(); ++i) keys.push_back(model.DisplayText(i, 0));
        return keys;
    }
    std::size_t RowOf(const std::u16string& key) const {
        for (std::size_t i = 0; i < model.RowCount(); ++i) {
            if (model.DisplayText(i, 0) == key) return i;
        }
        throw std::logic_error("no such key");
    }

    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService{culture};
    toolkit::GridModel model;
};

struct SortCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::size_t> headerClicks;
    std::vector<std::u16string> expected;
    SortOrder direction;
    friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
};

class GridSorting : public GridModelTest, public testing::WithParamInterface<SortCase> {};

const std::vector<Row> kSizes = {{u"small", {}, u"2.00 B"}, {u"large", {}, u"10.00 KB"}, {u"medium", {}, u"512.00 B"}};
// Expiry times servers allow: past any calendar's end, their texts are in
// another form, and their order is still their times'.
const std::vector<Row> kFarExpiries = {
    {u"latest", UtcInstant(std::chrono::milliseconds(INT64_MAX)), u""},
    {u"seconds-as-ms", UtcInstant(std::chrono::milliseconds(1767225600000LL * 1000)), u""},
    {u"never", {}, u""},
    {u"last-four-digit-year", At(9999y / 12 / 31, 23h), u""},
    {u"first-five-digit-year", At(std::chrono::year{10000} / 1 / 1), u""}};
const std::vector<Row> kExpiries = {{u"later", At(2025y / 3 / 1), u""},
                                    {u"never", {}, u""},
                                    {u"sooner", At(2025y / 1 / 1, 23h), u""},
                                    {u"also-never", {}, u""},
                                    {u"soonest", At(2024y / 12 / 31), u""}};

TEST_P(GridSorting, HeaderClicksOrderTheRows) {
    const SortCase& c = GetParam();
    Fill(c.rows);
    for (const std::size_t column : c.headerClicks) model.ClickHeader(column);
    EXPECT_EQ(Keys(), c.expected);
    EXPECT_EQ(model.SortDirection(), c.direction);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, GridSorting,
    testing::Values(
        // The culture's order, not the code units' ("B" < "a" < "b").
        SortCase{"KeysByTheCulture", {{u"b"}, {u"a"}, {u"B"}}, {0}, {u"a", u"b", u"B"}, SortOrder::Ascending},
        SortCase{"SecondClickDescends", {{u"b"}, {u"a"}, {u"B"}}, {0, 0}, {u"B", u"b", u"a"}, SortOrder::Descending},
        SortCase{"ThirdClickAscendsAgain", {{u"b"}, {u"a"}, {u"B"}}, {0, 0, 0}, {u"a", u"b", u"B"},
                 SortOrder::Ascending},
        SortCase{"AnotherColumnStartsAscending", kSizes, {0, 0, 2}, {u"large", u"small", u"medium"},
                 SortOrder::Ascending},
        // Sizes are texts: "10.00 KB" before "2.00 B".
        SortCase{"SizesAsText", kSizes, {2}, {u"large", u"small", u"medium"}, SortOrder::Ascending},
        SortCase{"SizesAsTextDescending", kSizes, {2, 2}, {u"medium", u"small", u"large"}, SortOrder::Descending},
        SortCase{"ExpiriesChronologicallyEmptyFirst", kExpiries, {1},
                 {u"never", u"also-never", u"soonest", u"sooner", u"later"}, SortOrder::Ascending},
        SortCase{"ExpiriesDescendingEmptyLast", kExpiries, {1, 1},
                 {u"later", u"sooner", u"soonest", u"never", u"also-never"}, SortOrder::Descending},
        SortCase{"FarFutureExpiriesByTime", kFarExpiries, {1},
                 {u"never", u"last-four-digit-year", u"first-five-digit-year", u"seconds-as-ms", u"latest"},
                 SortOrder::Ascending},
        // Equal sizes keep the order the rows had before this sort.
        SortCase{"TiesKeepTheirCurrentOrder",
                 {{u"c", {}, u"1 B"}, {u"a", {}, u"1 B"}, {u"b", {}, u"0 B"}, {u"d", {}, u"1 B"}},
                 {0, 0, 2},
                 {u"b", u"d", u"c", u"a"},
                 SortOrder::Ascending},
        SortCase{"TiesKeepTheirOrderDescendingToo",
                 {{u"c", {}, u"1 B"}, {u"a", {}, u"1 B"}, {u"b", {}, u"0 B"}, {u"d", {}, u"1 B"}},
                 {0, 2, 2},
                 {u"a", u"c", u"d", u"b"},
                 SortOrder::Descending},
        // The hidden column has no header to click.
        SortCase{"HiddenColumnIgnoresClicks", {{u"b"}, {u"a"}}, {3}, {u"b", u"a"}, SortOrder::None}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(GridModelTest, APointInTimeNextToATextComparesByItsText) {
    model.AddRow({u"text", u"9 zebra"});
    model.AddRow({u"date", At(2025y / 1 / 2)});  // shows as "1/2/2025"
    model.AddRow({u"none"});
    model.ClickHeader(1);
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"none", u"date", u"text"}));
}

TEST_F(GridModelTest, CellTextsAsTheGridShowsThem) {
    Add({u"k", At(2025y / 1 / 2, 15h + 4min + 5s), u"3.00 B"});
    Add({u"m", At(2025y / 1 / 2), u""});
    model.AddRow(std::vector<CellValue>{});
    EXPECT_EQ(model.DisplayText(0, 1), u"1/2/2025 3:04 PM");  // in UTC, as stored
    EXPECT_EQ(model.DisplayText(1, 1), u"1/2/2025");          // midnight: the date alone
    EXPECT_EQ(model.DisplayText(1, 2), u"");
    EXPECT_EQ(model.DisplayText(2, 0), u"");  // no value at all
    EXPECT_EQ(model.DisplayText(0, 3), u"object k");
    const auto object = std::get<toolkit::CellObject>(model.Value(0, 3)).As<RowObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name, u"k");
    EXPECT_EQ(std::get<toolkit::CellObject>(model.Value(0, 3)).As<Row>(), nullptr);
}

TEST_F(GridModelTest, TheFirstAppendToAGridWithoutCurrentCellSelectsTheFirstCell) {
    EXPECT_FALSE(model.CurrentCell());
    Fill({{u"x"}, {u"y"}, {u"z"}});
    EXPECT_EQ(model.CurrentCell(), (CellRef{0, 0}));
    EXPECT_EQ(model.SelectedCells(), (std::vector<CellRef>{{0, 0}}));

    // Later appends leave the user's choice alone.
    model.ClickCell({2, 2}, Keys::None);
    Add({u"w"});
    EXPECT_EQ(model.CurrentCell(), (CellRef{2, 2}));
    EXPECT_EQ(model.SelectedCells(), (std::vector<CellRef>{{2, 2}}));

    // Cleared, the grid has no current cell; the next first row gets it again.
    model.ClearRows();
    EXPECT_FALSE(model.CurrentCell());
    EXPECT_TRUE(model.SelectedCells().empty());
    Fill({{u"p"}, {u"q"}});
    EXPECT_EQ(model.CurrentCell(), (CellRef{0, 0}));
    EXPECT_EQ(model.SelectedCells(), (std::vector<CellRef>{{0, 0}}));
}

TEST(GridModel, TheFirstDisplayedCellSkipsHiddenColumns) {
    toolkit::GridModel model;
    model.AddColumns({{u"Hidden", u"", 10, ColumnAutoSize::None, 6, false}, {u"Shown", u"Shown"}});
    model.AddRow({u"h", u"s"});
    EXPECT_EQ(model.CurrentCell(), (CellRef{0, 1}));
}

struct SelectionStep {
    enum Kind { Cell, RowHeader } kind;
    CellRef target;
    Keys modifiers;
};

struct SelectionCase {
    const char* name;
    std::vector<SelectionStep> steps;
    std::vector<CellRef> expected;
    friend void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }
};

class GridSelection : public GridModelTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(GridSelection, SelectedCellsComeInListOrder) {
    Fill({{u"r0"}, {u"r1"}, {u"r2"}, {u"r3"}});
    for (const SelectionStep& step : GetParam().steps) {
        if (step.kind == SelectionStep::Cell) {
            model.ClickCell(step.target, step.modifiers);
        } else {
            model.SelectRow(step.target.Row, step.modifiers);
        }
    }
    EXPECT_EQ(model.SelectedCells(), GetParam().expected);
}

constexpr auto kCell = SelectionStep::Cell;
constexpr auto kRow = SelectionStep::RowHeader;

INSTANTIATE_TEST_SUITE_P(
    Cases, GridSelection,
    testing::Values(
        SelectionCase{"AClickSelectsThatCellAlone", {{kCell, {2, 1}, Keys::None}}, {{2, 1}}},
        SelectionCase{"LastAddedCellFirst",
                      {{kCell, {0, 0}, Keys::None}, {kCell, {2, 1}, Keys::Control}, {kCell, {1, 2}, Keys::Control}},
                      {{1, 2}, {2, 1}, {0, 0}}},
        SelectionCase{"ControlClickOnASelectedCellRemovesIt",
                      {{kCell, {0, 0}, Keys::None}, {kCell, {2, 1}, Keys::Control}, {kCell, {0, 0}, Keys::Control}},
                      {{2, 1}}},
        SelectionCase{"PlainClickDropsEverythingElse",
                      {{kRow, {1, 0}, Keys::None}, {kCell, {2, 1}, Keys::Control}, {kCell, {3, 2}, Keys::None}},
                      {{3, 2}}},
        // Whole rows first, the last selected first, each in column order; then single cells.
        SelectionCase{"RowsBeforeCells",
                      {{kCell, {0, 2}, Keys::None},
                       {kRow, {1, 0}, Keys::Control},
                       {kRow, {3, 0}, Keys::Control},
                       {kCell, {2, 0}, Keys::Control}},
                      {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {0, 2}}},
        // Shift selects the block from the anchor, row by row.
        SelectionCase{"ShiftClickSelectsTheBlock",
                      {{kCell, {1, 1}, Keys::None}, {kCell, {2, 2}, Keys::Shift}},
                      {{2, 2}, {2, 1}, {1, 2}, {1, 1}}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST_F(GridModelTest, ClearedRowsAreInNoOrderSoTheNextClickAscends) {
    Fill({{u"b"}, {u"a"}});
    model.ClickHeader(0);
    model.ClearRows();
    EXPECT_EQ(model.SortedColumn(), std::nullopt);
    EXPECT_EQ(model.SortDirection(), SortOrder::None);
    Fill({{u"b"}, {u"a"}, {u"c"}});
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"b", u"a", u"c"}));  // appended, not sorted
    model.ClickHeader(0);
    EXPECT_EQ(model.SortDirection(), SortOrder::Ascending);
}

TEST_F(GridModelTest, SelectionAndCurrentCellFollowTheirRowsThroughASort) {
    Fill({{u"c"}, {u"a"}, {u"b"}});
    model.ClickCell({RowOf(u"a"), 2}, Keys::None);
    model.ClickCell({RowOf(u"c"), 1}, Keys::Control);
    model.ClickHeader(0);
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(model.SelectedCells(), (std::vector<CellRef>{{2, 1}, {0, 2}}));
    EXPECT_EQ(model.CurrentCell(), (CellRef{2, 1}));
}

TEST_F(GridModelTest, KeyboardMovesTheCurrentCellWithinTheVisibleColumns) {
    Fill({{u"r0"}, {u"r1"}, {u"r2"}});
    model.MoveCurrentCell(1, 0, false);
    EXPECT_EQ(model.CurrentCell(), (CellRef{1, 0}));
    model.MoveCurrentCell(0, 5, false);  // stops at Size: Obj is hidden
    EXPECT_EQ(model.CurrentCell(), (CellRef{1, 2}));
    model.MoveCurrentCell(10, -1, true);
    EXPECT_EQ(model.CurrentCell(), (CellRef{2, 1}));
    EXPECT_EQ(model.SelectedCells(), (std::vector<CellRef>{{2, 2}, {2, 1}, {1, 2}, {1, 1}}));
    model.MoveCurrentCell(-10, 0, false);
    EXPECT_EQ(model.SelectedCells(), (std::vector<CellRef>{{0, 1}}));
}

TEST_F(GridModelTest, RowsAreAppendedWithTheirValuesAndNeverMoreThanTheColumns) {
    model.AddRow({u"only the key"});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(model.Value(0, 2)));
    EXPECT_THROW(model.AddRow({u"1", u"2", u"3", u"4", u"5"}), std::invalid_argument);
    EXPECT_EQ(model.RowCount(), 1u);
    EXPECT_THROW((void)model.Value(1, 0), std::out_of_range);
    // A row's selection is one bit per column.
    EXPECT_THROW(model.AddColumns(std::vector<GridColumn>(toolkit::GridModel::kMaxColumns - 3)), std::invalid_argument);
    EXPECT_EQ(model.ColumnCount(), 4u);
}

TEST(GridColumnSizing, KeyFillsExpirationIsFixedSizeFitsItsCellsObjIsHidden) {
    const std::vector<GridColumn> columns = {{u"Key", u"Key", 100, ColumnAutoSize::Fill},
                                             {u"Expiry", u"Expiration", 125},
                                             {u"Size", u"Size", 65, ColumnAutoSize::AllCells},
                                             {u"Obj", u"Obj", 125, ColumnAutoSize::None, 6, false}};
    struct Case {
        int available;
        int sizeContent;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {400, 50, {225, 125, 50, 0}},
        {400, 3, {269, 125, 6, 0}},  // never below the minimum width
        {100, 80, {6, 125, 80, 0}},  // the fill column keeps its minimum too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(toolkit::SizeGridColumns(columns, c.available, {0, 0, c.sizeContent, 0}), c.expected);
    }
}

}  // namespace
