#include "framework/MenuTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/CountingHeap.h"
#include "fakes/FakeEditor.h"
#include "fakes/RecordingDialogs.h"
#include "host/NppMessages.h"

namespace {

void Nothing() {}

class MenuTableTest : public testing::Test {
protected:
    fakes::CountingHeap heap;
    platform::ScopedService<platform::NativeHeap> heapService{heap};
    fakes::FakeEditor editor;
    framework::MenuTable table;
};

TEST_F(MenuTableTest, EachAdditionMovesTheArrayIntoABlockOneRecordLonger) {
    EXPECT_EQ(table.NativeArray(), nullptr);
    EXPECT_EQ(table.AddCommand(u"One", Nothing, {}, false), 1);
    const host::FuncItem* first = table.NativeArray();
    EXPECT_EQ(heap.SizeOf(first), sizeof(host::FuncItem));

    EXPECT_EQ(table.AddCommand(u"Two", Nothing, {1, 0, 0, 0x41}, true), 2);
    const host::FuncItem* second = table.NativeArray();
    EXPECT_FALSE(heap.IsLive(first));
    EXPECT_EQ(heap.SizeOf(second), 2 * sizeof(host::FuncItem));
    EXPECT_EQ(std::u16string(second[0].ItemName), u"One");
    EXPECT_EQ(second[1].Init2Check, 1);
    ASSERT_NE(second[1].PShKey, nullptr);
    EXPECT_EQ(second[1].PShKey->Key, 0x41);
}

TEST_F(MenuTableTest, LongLabelIsCutToTheNameField) {
    const std::u16string label(100, u'x');
    table.AddCommand(label, Nothing, {}, false);
    const host::FuncItem& record = table.NativeArray()[0];
    EXPECT_EQ(std::u16string(record.ItemName), std::u16string(63, u'x'));
    EXPECT_EQ(record.ItemName[63], u'\0');
}

TEST_F(MenuTableTest, SetEntryCheckUsesTheEditorsIdOnceRefreshed) {
    table.AddCommand(u"Show", Nothing, {}, false);
    table.AddCommand(u"Other", Nothing, {}, false);

    table.SetEntryCheck(1, true);
    table.NativeArray()[0].CmdID = 22000;
    table.NativeArray()[1].CmdID = 22001;
    table.RefreshCommandIds();
    table.SetEntryCheck(1, false);

    const auto checks = editor.SentOf(host::NPPM_SETMENUITEMCHECK);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].window, fakes::FakeEditor::MainWindow());
    EXPECT_EQ(checks[0].wParam, 1u);  // the index, before the editor's ids are known
    EXPECT_EQ(checks[0].lParam, 1);
    EXPECT_EQ(checks[1].wParam, 22001u);
    EXPECT_EQ(checks[1].lParam, 0);
}

TEST_F(MenuTableTest, SetEntryCheckOutOfRangeSendsNothing) {
    table.AddCommand(u"Only", Nothing, {}, false);
    EXPECT_THROW(table.SetEntryCheck(1, true), std::out_of_range);
    EXPECT_THROW(table.SetEntryCheck(-1, true), std::out_of_range);
    EXPECT_TRUE(editor.Sent().empty());
}

TEST_F(MenuTableTest, FreeNativeTableFreesShortcutsThenArrayOnce) {
    table.AddCommand(u"A", Nothing, {0, 1, 0, 0x79}, false);
    table.AddCommand(u"-", nullptr, {}, false);
    table.AddCommand(u"B", Nothing, {1, 0, 1, 0x7B}, false);
    ASSERT_EQ(heap.LiveBlocks(), 3u);

    table.FreeNativeTable();
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    EXPECT_EQ(heap.FreedSizes().back(), 3 * sizeof(host::FuncItem));  // the array goes last
    table.FreeNativeTable();
    EXPECT_EQ(heap.Frees(), heap.Allocations());

    // The entries stay, so the check mark still reaches the right command.
    table.RefreshCommandIds();
    table.SetEntryCheck(2, true);
    EXPECT_EQ(editor.SentOf(host::NPPM_SETMENUITEMCHECK).at(0).wParam, 2u);
}

TEST_F(MenuTableTest, AllocationFailureLeavesTheTableAsItWas) {
    table.AddCommand(u"A", Nothing, {}, false);
    const host::FuncItem* before = table.NativeArray();
    heap.FailNextAllocation();
    EXPECT_THROW(table.AddCommand(u"B", Nothing, {0, 1, 0, 0x74}, false), std::bad_alloc);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.NativeArray(), before);
    EXPECT_EQ(heap.LiveBlocks(), 1u);
}

TEST(MenuTableCallbacks, ACommandThatThrowsIsReportedNotPassedOn) {
    fakes::CountingHeap heap;
    platform::ScopedService<platform::NativeHeap> heapService{heap};
    fakes::RecordingDialogs dialogs;
    platform::ScopedService<platform::Dialogs> dialogService{dialogs};
    framework::MenuTable& table = framework::MenuTable::Instance();
    const auto fails = [] { throw std::runtime_error("broken"); };
    table.AddCommand(u"Fails", fails, {}, false);

    table.NativeArray()[0].PFunc();  // as the editor calls it

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find(u"broken"), std::u16string::npos);
    EXPECT_EQ(dialogs.shown[0].caption, u"Corvane");
    table.FreeNativeTable();
}

}  // namespace
