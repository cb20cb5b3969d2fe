#include "browser/Form1.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeCulture.h"
#include "host/NppMessages.h"
#include "settings/TemporaryFolder.h"
#include "support/panel/PanelWorld.h"

namespace {

using toolkit::Keys;
using toolkit::Rect;

// The panel's world with the fake culture, its toolkit at the design font.
class PanelTest : public panel_test::PanelWorld {
protected:
    PanelTest() {
        AddShowDialogToMenu();
        // The design font measures the label's text at 93 x 20.
        ui.SetTextSize(u"Server Redis:", {93, 20});
    }

    std::unique_ptr<browser::Form1> NewPanel() { return std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr); }
    std::size_t FocusGrabs() const { return editor.SentOf(host::SCI_GRABFOCUS).size(); }

    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService{culture};
};

TEST_F(PanelTest, ControlsLandWhereTheDesignPutsThemAtTheDesignFont) {
    const auto panel = NewPanel();
    struct Expected {
        const toolkit::Control* control;
        const char16_t* name;
        Rect bounds;
        int tabIndex;
    };
    const Expected expected[] = {
        {&panel->tableLayoutPanel1, u"tableLayoutPanel1", {0, 0, 914, 600}, 2},
        {&panel->dataGridView1, u"dataGridView1", {3, 48, 908, 509}, 3},
        {&panel->tableLayoutPanel2, u"tableLayoutPanel2", {3, 3, 908, 39}, 0},
        {&panel->BtnConnect, u"BtnConnect", {811, 3, 94, 33}, 1},
        {&panel->TxtRedisServer, u"TxtRedisServer", {102, 3, 703, 27}, 0},
        {&panel->label1, u"label1", {3, 0, 93, 20}, 2},
        {&panel->BtnLoadKey, u"BtnLoadKey", {3, 563, 908, 34}, 2},
    };
    EXPECT_EQ(panel->Bounds().Size(), (toolkit::Size{914, 600}));
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::PrintToString(e.name));
        EXPECT_EQ(e.control->Name(), e.name);
        EXPECT_EQ(e.control->Bounds(), e.bounds);
        EXPECT_EQ(ui.Window(*e.control).bounds, e.bounds);
        EXPECT_EQ(e.control->TabIndex(), e.tabIndex);
    }
    EXPECT_EQ(panel->Name(), u"Form1");
    EXPECT_EQ(panel->BtnConnect.Text(), u"Connect");
    EXPECT_EQ(panel->BtnLoadKey.Text(), u"Load");
    EXPECT_EQ(panel->label1.Text(), u"Server Redis:");
    EXPECT_EQ(panel->Controls(), (std::vector<toolkit::Control*>{&panel->tableLayoutPanel1}));
    panel->BtnLoadKey.SetEnabled(true);  // a disabled button has no place in the order
    EXPECT_EQ(panel->TabOrder(), (std::vector<toolkit::Control*>{&panel->TxtRedisServer, &panel->BtnConnect,
                                                                 &panel->BtnLoadKey, &panel->dataGridView1}));
}

TEST_F(PanelTest, ASmallerFontScalesThePanelAndItsFixedRows) {
    ui.SetFontAverageCharSize({6, 15});
    ui.SetTextSize(u"Server Redis:", {70, 15});
    const auto panel = NewPanel();
    EXPECT_EQ(panel->Bounds().Size(), (toolkit::Size{686, 450}));
    EXPECT_EQ(panel->tableLayoutPanel2.Bounds(), (Rect{2, 2, 682, 30}));  // 45 x 0.75 less margins
    EXPECT_EQ(panel->BtnConnect.Bounds(), (Rect{609, 2, 71, 26}));        // 100 x 0.75 less margins
    EXPECT_EQ(panel->BtnLoadKey.Bounds(), (Rect{2, 422, 682, 26}));       // 40 x 0.75 less margins
    EXPECT_EQ(panel->dataGridView1.Model().Columns()[browser::Form1::Expiry].Width, 94);
}

TEST_F(PanelTest, TheKeyTableHasItsFourColumnsWithObjHidden) {
    const auto panel = NewPanel();
    const auto& columns = panel->dataGridView1.Model().Columns();
    ASSERT_EQ(columns.size(), 4u);
    const std::u16string names[] = {u"Key", u"Expiry", u"Size", u"Obj"};
    const std::u16string headers[] = {u"Key", u"Expiration", u"Size", u"Obj"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(columns[i].Name, names[i]);
        EXPECT_EQ(columns[i].HeaderText, headers[i]);
        EXPECT_EQ(columns[i].MinimumWidth, 6);
    }
    EXPECT_EQ(columns[browser::Form1::Key].AutoSizeMode, toolkit::ColumnAutoSize::Fill);
    EXPECT_EQ(columns[browser::Form1::Expiry].Width, 125);
    EXPECT_EQ(columns[browser::Form1::Size].AutoSizeMode, toolkit::ColumnAutoSize::AllCells);
    EXPECT_FALSE(columns[browser::Form1::Obj].Visible);
    EXPECT_EQ(columns[browser::Form1::Obj].Width, 125);
}

TEST_F(PanelTest, RegistersAsTheCorvanePanelDockedRight) {
    std::u16string name;
    std::u16string module;
    host::TbData record{};
    editor.OnMessage(host::NPPM_DMMREGASDCKDLG, [&](const fakes::SentMessage& sent) {
        record = *reinterpret_cast<const host::TbData*>(sent.lParam);
        name = record.pszName;
        module = record.pszModuleName;
        return host::LResult{1};
    });
    const auto panel = NewPanel();
    EXPECT_EQ(name, u"Corvane");
    EXPECT_EQ(module, u"Redis.dll");
    EXPECT_EQ(record.dlgID, 0);
    EXPECT_EQ(record.uMask, 0x10000000u);
    EXPECT_EQ(record.hClient, panel->Handle());
    const auto checks = editor.SentOf(host::NPPM_SETMENUITEMCHECK);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].lParam, 1);
}

TEST_F(PanelTest, WithoutASettingsFileItWritesTheDefaultsAndShowsAnEmptyAddress) {
    const auto panel = NewPanel();
    EXPECT_EQ(panel->TxtRedisServer.Text(), u"");
    EXPECT_EQ(ui.Window(panel->TxtRedisServer).text, u"");
    EXPECT_NE(settings_test::Bytes(folder.Path() / "Corvane.ini").find("RedisDefaultServer="), std::string::npos);
    EXPECT_FALSE(panel->BtnLoadKey.Enabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PanelTest, TheAddressComesFromTheSettingsFileWhichStaysAsItIs) {
    const std::string content = "[Strings]\r\nRedisDefaultServer=cache.example:6380\r\n[Misc]\r\nScale=2.5\r\n";
    settings_test::WriteBytes(folder.Path() / "Corvane.ini", content);
    const auto panel = NewPanel();
    EXPECT_EQ(panel->TxtRedisServer.Text(), u"cache.example:6380");
    EXPECT_EQ(ui.Window(panel->TxtRedisServer).text, u"cache.example:6380");
    EXPECT_FALSE(panel->BtnLoadKey.Enabled());
    EXPECT_FALSE(ui.Window(panel->BtnLoadKey).enabled);
    panel->TxtRedisServer.SetText(u"elsewhere:1");
    panel->Dispose();
    EXPECT_EQ(settings_test::Bytes(folder.Path() / "Corvane.ini"), content);
}

class ShownPanel : public PanelTest {
protected:
    ShownPanel() {
        panel->BtnConnect.Click.Add([this](toolkit::Control&, toolkit::EventArgs&) { ++connectClicks; });
    }
    std::unique_ptr<browser::Form1> panel = NewPanel();
    int connectClicks = 0;
};

TEST_F(ShownPanel, EnterReleasedOnConnectClicksIt) {
    panel->BtnConnect.Focus();
    ui.PressKey(Keys::Enter);
    EXPECT_EQ(connectClicks, 1);
    ui.PressKey(Keys::Space);  // suppressed: no click of the button's own
    EXPECT_EQ(connectClicks, 1);
}

TEST_F(ShownPanel, EscapeAloneGivesTheEditorTheFocusShiftEscapeDoesNot) {
    editor.SetCurrentView(1);
    panel->TxtRedisServer.Focus();
    ui.PressKey(Keys::Escape | Keys::Shift);
    EXPECT_EQ(FocusGrabs(), 0u);
    ui.PressKey(Keys::Escape);
    ASSERT_EQ(FocusGrabs(), 1u);
    EXPECT_EQ(editor.SentOf(host::SCI_GRABFOCUS)[0].window, fakes::FakeEditor::SecondScintilla());
    // From the key table too.
    panel->dataGridView1.Model().AddRow({u"k"});
    ui.ClickCell(panel->dataGridView1, {0, 0});
    ui.PressKey(Keys::Escape);
    EXPECT_EQ(FocusGrabs(), 2u);
}

TEST_F(ShownPanel, TabTypedIntoTheAddressBoxInsertsNothing) {
    panel->TxtRedisServer.Focus();
    ui.Type(u"localhost:6379");
    ui.PressKey(Keys::Tab);
    ui.PressKey(Keys::Tab | Keys::Shift);
    ui.Type(u"\t");
    EXPECT_EQ(panel->TxtRedisServer.Text(), u"localhost:6379");
    EXPECT_TRUE(panel->TxtRedisServer.Focused());
}

TEST_F(PanelTest, APanelDockedHiddenNeverGetsTheKeyHandlers) {
    // An editor that docks the panel without showing it.
    editor.OnMessage(host::NPPM_DMMREGASDCKDLG, [&](const fakes::SentMessage& sent) {
        const auto* record = reinterpret_cast<const host::TbData*>(sent.lParam);
        ui.SetWindowVisible(*ui.FindWindow(record->hClient)->control, false);
        return host::LResult{1};
    });
    const auto panel = NewPanel();
    EXPECT_FALSE(panel->Visible());
    int clicks = 0;
    panel->BtnConnect.Click.Add([&](toolkit::Control&, toolkit::EventArgs&) { ++clicks; });
    panel->ShowPanel();
    ui.SetWindowVisible(*panel, true);  // shown later: still no handlers
    panel->BtnConnect.Focus();
    ui.PressKey(Keys::Enter);
    ui.PressKey(Keys::Escape);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(FocusGrabs(), 0u);
    ui.PressKey(Keys::Space);  // the toolkit's own keyboard click
    EXPECT_EQ(clicks, 1);
}

TEST_F(ShownPanel, EachListingsFirstKeyIsSelectedWithoutAClick) {
    toolkit::GridModel& table = panel->dataGridView1.Model();
    table.AddRow({u"alpha", {}, u"1.00 B"});
    table.AddRow({u"beta", {}, u"2.00 B"});
    ui.ClickCell(panel->dataGridView1, {1, 2});
    table.ClearRows();
    table.AddRow({u"gamma", {}, u"3.00 B"});
    table.AddRow({u"delta", {}, u"4.00 B"});
    EXPECT_EQ(table.CurrentCell(), (toolkit::CellRef{0, browser::Form1::Key}));
    EXPECT_EQ(table.SelectedCells(), (std::vector<toolkit::CellRef>{{0, browser::Form1::Key}}));
}

TEST_F(ShownPanel, SizesSortAsTextAndExpirationsPutTheKeysWithoutOneFirst) {
    using namespace std::chrono_literals;
    toolkit::GridModel& table = panel->dataGridView1.Model();
    table.AddRow({u"small", toolkit::UtcInstant(1700000000000ms), u"2.00 B"});
    table.AddRow({u"large", {}, u"10.00 KB"});
    ui.ClickHeader(panel->dataGridView1, browser::Form1::Size);
    EXPECT_EQ(table.DisplayText(0, browser::Form1::Key), u"large");
    ui.ClickHeader(panel->dataGridView1, browser::Form1::Size);
    EXPECT_EQ(table.DisplayText(0, browser::Form1::Key), u"small");
    ui.ClickHeader(panel->dataGridView1, browser::Form1::Expiry);
    EXPECT_EQ(table.DisplayText(0, browser::Form1::Key), u"large");
    ui.ClickHeader(panel->dataGridView1, browser::Form1::Obj);  // no header to click
    EXPECT_EQ(table.SortedColumn(), browser::Form1::Expiry);
}

TEST_F(ShownPanel, DisposalReleasesTheRecordOnceAndLeavesTheEditorOnce) {
    const void* record = panel->NativeDockingRecord();
    editor.ClearSent();
    const std::size_t freedBefore = heap.Frees();
    panel->Dispose();
    panel->Dispose();
    EXPECT_FALSE(heap.IsLive(record));
    ASSERT_EQ(heap.Frees(), freedBefore + 1);
    EXPECT_EQ(heap.FreedSizes().back(), 72u);
    const auto removals = editor.SentOf(host::NPPM_MODELESSDIALOG);
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].wParam, host::MODELESSDIALOGREMOVE);
    EXPECT_FALSE(ui.HasWindow(panel->dataGridView1));
}

TEST_F(PanelTest, ADockingRecordThatCannotBeAllocatedEndsTheConstructionCleanly) {
    editor.OnMessage(host::NPPM_MODELESSDIALOG, [&](const fakes::SentMessage& sent) {
        if (sent.wParam == host::MODELESSDIALOGADD) heap.FailAllocationAfter(2);  // the record itself
        return host::LResult{0};
    });
    EXPECT_THROW(NewPanel(), std::bad_alloc);
    EXPECT_TRUE(editor.SentOf(host::NPPM_DMMREGASDCKDLG).empty());
    EXPECT_TRUE(editor.SentOf(host::NPPM_SETMENUITEMCHECK).empty());
    ASSERT_EQ(editor.SentOf(host::NPPM_MODELESSDIALOG).size(), 2u);
    EXPECT_EQ(editor.SentOf(host::NPPM_MODELESSDIALOG)[1].wParam, host::MODELESSDIALOGREMOVE);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

}  // namespace
