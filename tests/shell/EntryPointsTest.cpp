// The entry points hold process-wide state, as they do inside the editor: each
// test here walks one editor session from the first export call on, the state
// put back before every test.
#include "shell/EntryPoints.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fakes/CountingHeap.h"
#include "fakes/FakeEditor.h"
#include "framework/MenuTable.h"
#include "host/NppMessages.h"
#include "shell/Main.h"

namespace {

class EditorSession : public testing::Test {
protected:
    fakes::CountingHeap heap;
    platform::ScopedService<platform::NativeHeap> heapService{heap};
    fakes::FakeEditor editor;

    static host::Notification Notify(host::Hwnd from, std::uint32_t code) {
        host::Notification n{};
        n.nmhdr.hwndFrom = from;
        n.nmhdr.code = code;
        return n;
    }
};

struct ExpectedEntry {
    const char16_t* label;
    bool hasCommand;
    host::ShortcutKey shortcut;
};

TEST_F(EditorSession, MenuRecordsMatchTheEditorsLayoutByteForByte) {
    EXPECT_EQ(std::u16string(shell::entry::GetName()), u"Redis");
    std::int32_t count = -1;
    EXPECT_EQ(shell::entry::GetFuncsArray(&count), nullptr);
    EXPECT_EQ(count, 0);

    shell::entry::SetInfo(fakes::FakeEditor::Handles());
    host::FuncItem* records = shell::entry::GetFuncsArray(&count);
    ASSERT_EQ(count, 4);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(heap.SizeOf(records), 608u);

    const ExpectedEntry expected[] = {
        {u"Show dialog", true, {0, 1, 0, 0x79}},
        {u"-", false, {}},
        {u"About", true, {1, 0, 1, 0x7B}},
        {u"Open settings file", true, {0, 1, 0, 0x74}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const host::FuncItem& record = records[i];
        EXPECT_EQ(std::u16string(record.ItemName), expected[i].label);
        EXPECT_EQ(record.CmdID, i);
        std::uint8_t check[4];
        std::memcpy(check, &record.Init2Check, 4);
        EXPECT_EQ(check[0] | check[1] | check[2] | check[3], 0);
        EXPECT_EQ(record.PFunc != nullptr, expected[i].hasCommand);
        if (expected[i].shortcut.Key == 0) {
            EXPECT_EQ(record.PShKey, nullptr);
        } else {
            ASSERT_NE(record.PShKey, nullptr);
            EXPECT_EQ(std::memcmp(record.PShKey, &expected[i].shortcut, 4), 0);
        }
    }
}

TEST_F(EditorSession, ShutdownFreesEveryBlockOnce) {
    shell::entry::GetName();
    shell::entry::SetInfo(fakes::FakeEditor::Handles());
    EXPECT_EQ(heap.LiveBlocks(), 5u);  // name, array, three shortcuts

    // Announced command ids, then toolbar modification: the check mark follows the editor's id.
    std::int32_t count = 0;
    host::FuncItem* records = shell::entry::GetFuncsArray(&count);
    for (int i = 0; i < count; ++i) records[i].CmdID = 22000 + i;
    const auto toolbar = Notify(fakes::FakeEditor::MainWindow(), host::NPPN_TBMODIFICATION);
    shell::entry::BeNotified(&toolbar);
    framework::MenuTable::Instance().SetEntryCheck(shell::Main::BrowserDialogId, true);
    EXPECT_EQ(editor.SentOf(host::NPPM_SETMENUITEMCHECK).at(0).wParam, 22000u);

    const auto shutdown = Notify(fakes::FakeEditor::MainWindow(), host::NPPN_SHUTDOWN);
    shell::entry::BeNotified(&shutdown);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    EXPECT_EQ(heap.Frees(), heap.Allocations());  // the counting heap fails the test on a double free
    EXPECT_EQ(shell::entry::GetName(), nullptr);

    const std::size_t freesAtShutdown = heap.Frees();
    shell::entry::BeNotified(&shutdown);  // a second shutdown frees nothing
    EXPECT_EQ(heap.Frees(), freesAtShutdown);
}

TEST_F(EditorSession, NotificationRecordIsLeftUntouched) {
    shell::entry::SetInfo(fakes::FakeEditor::Handles());
    host::Notification record = Notify(fakes::FakeEditor::MainWindow(), host::NPPN_READY);
    for (std::size_t i = 0; i < sizeof(record.rest); ++i) record.rest[i] = std::byte(i);
    const host::Notification before = record;
    shell::entry::BeNotified(&record);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(shell::entry::MessageProc(0x0111, 7, -1), 1);
    EXPECT_EQ(shell::entry::IsUnicode(), 1);
}

}  // namespace
