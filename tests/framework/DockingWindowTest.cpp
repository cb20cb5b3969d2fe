#include "framework/DockingWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "fakes/CountingHeap.h"
#include "fakes/FakeEditor.h"
#include "framework/MenuTable.h"
#include "host/NppMessages.h"
#include "toolkit/Button.h"
#include "toolkit/Label.h"
#include "toolkit/TableLayoutPanel.h"
#include "toolkit/TextBox.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

void Nothing() {}

using toolkit::Keys;

// The command id the editor gave menu entry 0.
host::WParam ShowDialogCommandId() {
    return static_cast<host::WParam>(framework::MenuTable::Instance().Entries().at(0).CmdID);
}

// A panel with a little of everything: a table holding a text box, a
// button, a label and a second table with a button of its own.
// A component of the panel that counts how often it is disposed.
struct CountedComponent : toolkit::Component {
    int& disposals;
    explicit CountedComponent(int& count) : disposals(count) {}
    void Dispose() override { ++disposals; }
};

class TestPanel : public framework::DockingWindow {
public:
    explicit TestPanel(const framework::DockingOptions& options = {u"Corvane", {}, host::DWS_DF_CONT_RIGHT},
                       host::Hicon icon = nullptr, const std::u16string& moduleName = u"Corvane.dll")
        : DockingWindow(0, moduleName, icon, options) {
        outer.Add(text, 0, 0);
        outer.Add(button, 1, 0);
        outer.Add(label, 2, 0);
        outer.Add(inner, 0, 1);
        inner.Add(innerButton, 0, 0);
        text.SetTabIndex(0);
        button.SetTabIndex(1);
        inner.SetTabIndex(2);
        Add(outer);
        button.Click.Add([this](toolkit::Control&, toolkit::EventArgs&) { ++clicks; });
    }

    using DockingWindow::AttachKeyHandlers;
    using DockingWindow::ClearControlParent;
    using DockingWindow::Components;
    using DockingWindow::KeyHandlersAttached;

    toolkit::TableLayoutPanel outer;
    toolkit::TextBox text;
    toolkit::Button button;
    toolkit::Label label;
    toolkit::TableLayoutPanel inner;
    toolkit::Button innerButton;
    int clicks = 0;
};

// The editor's side of the registration: the record and its strings as
// they were at the moment it was handed over.
struct Registration {
    std::array<unsigned char, sizeof(host::TbData)> bytes{};
    std::u16string name;
    std::optional<std::u16string> addInfo;
    std::u16string moduleName;
    const void* address = nullptr;
    bool windowVisible = false;

    host::TbData Record() const {
        host::TbData record;
        std::memcpy(&record, bytes.data(), sizeof record);
        return record;
    }
};

class DockingWindowTest : public testing::Test {
protected:
    DockingWindowTest() {
        {
            platform::ScopedService<platform::NativeHeap> forTheMenu(menuHeap);
            framework::MenuTable::Instance().AddCommand(u"Show dialog", Nothing, {}, false);
            framework::MenuTable::Instance().NativeArray()[0].CmdID = 22000;
            framework::MenuTable::Instance().RefreshCommandIds();
        }
        editor.OnMessage(host::NPPM_DMMREGASDCKDLG, [this](const fakes::SentMessage& sent) {
            Registration r;
            r.address = reinterpret_cast<const void*>(sent.lParam);
            std::memcpy(r.bytes.data(), r.address, r.bytes.size());
            const host::TbData record = r.Record();
            r.name = record.pszName;
            if (record.pszAddInfo != nullptr) r.addInfo = record.pszAddInfo;
            r.moduleName = record.pszModuleName;
            const toolkit::headless::WindowState* window = ui.FindWindow(record.hClient);
            r.windowVisible = window != nullptr && window->visible;
            registration = r;
            return host::LResult{1};
        });
    }

    std::vector<std::uint32_t> Messages() const {
        std::vector<std::uint32_t> messages;
        for (const fakes::SentMessage& sent : editor.Sent()) messages.push_back(sent.message);
        return messages;
    }
    std::optional<std::pair<host::WParam, host::LParam>> LastCheck() const {
        const auto checks = editor.SentOf(host::NPPM_SETMENUITEMCHECK);
        if (checks.empty()) return std::nullopt;
        return std::make_pair(checks.back().wParam, checks.back().lParam);
    }
    host::LResult Notify(toolkit::Form& panel, host::Hwnd from, std::uint32_t code) {
        host::NotifyHeader header{from, 0, code};
        return ui.SendMessage(panel, host::kWmNotify, 0, reinterpret_cast<host::LParam>(&header));
    }

    fakes::CountingHeap menuHeap;  // the menu's blocks, out of the panel's counts
    fakes::CountingHeap heap;
    platform::ScopedService<platform::NativeHeap> heapService{heap};
    fakes::FakeEditor editor;
    toolkit::headless::HeadlessBackend ui;
    std::optional<Registration> registration;
};

TEST_F(DockingWindowTest, ConstructionAddsTheDialogRegistersTheRecordAndChecksTheEntry) {
    TestPanel panel;
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{host::NPPM_MODELESSDIALOG, host::NPPM_DMMREGASDCKDLG,
                                                      host::NPPM_SETMENUITEMCHECK}));
    const auto& sent = editor.Sent();
    EXPECT_EQ(sent[0].window, fakes::FakeEditor::MainWindow());
    EXPECT_EQ(sent[0].wParam, host::MODELESSDIALOGADD);
    EXPECT_EQ(sent[0].lParam, reinterpret_cast<host::LParam>(panel.Handle()));
    EXPECT_EQ(sent[1].wParam, 0u);
    EXPECT_EQ(sent[2].wParam, ShowDialogCommandId());
    EXPECT_EQ(sent[2].lParam, 1);

    ASSERT_TRUE(registration);
    EXPECT_TRUE(registration->windowVisible);  // so that the editor docks it shown
    EXPECT_EQ(registration->address, panel.NativeDockingRecord());
    EXPECT_EQ(heap.SizeOf(registration->address), 72u);
    const host::TbData record = registration->Record();
    EXPECT_EQ(record.hClient, panel.Handle());
    EXPECT_EQ(registration->name, u"Corvane");
    EXPECT_EQ(record.dlgID, 0);
    EXPECT_EQ(record.uMask, 0x10000000u);
    EXPECT_EQ(record.hIconTab, nullptr);
    EXPECT_EQ(record.pszAddInfo, nullptr);
    EXPECT_EQ(registration->moduleName, u"Corvane.dll");
    // Floating rectangle, previous container and the padding before the module name: all zero.
    for (std::size_t i = 40; i < 64; ++i) EXPECT_EQ(registration->bytes[i], 0) << i;
    // Each string in a block of its own, with its terminator.
    EXPECT_EQ(heap.SizeOf(record.pszName), 8 * sizeof(char16_t));
    EXPECT_EQ(heap.SizeOf(record.pszModuleName), 12 * sizeof(char16_t));
    EXPECT_EQ(heap.LiveBlocks(), 3u);
}

struct RecordCase {
    const char* name;
    std::u16string caption;
    bool icon;
    std::optional<std::u16string> addInfo;
    std::u16string moduleName;
    std::u16string expectedName;
    std::uint32_t expectedMask;
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class DockingRecordCases : public DockingWindowTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(DockingRecordCases, CaptionAndMaskFollowTheArguments) {
    const RecordCase& c = GetParam();
    const auto icon = c.icon ? reinterpret_cast<host::Hicon>(0x5150) : nullptr;
    TestPanel panel({c.caption, c.addInfo, host::DWS_DF_CONT_RIGHT}, icon, c.moduleName);
    ASSERT_TRUE(registration);
    const host::TbData record = registration->Record();
    EXPECT_EQ(registration->name, c.expectedName);
    EXPECT_EQ(record.uMask, c.expectedMask);
    EXPECT_EQ(record.hIconTab, icon);
    EXPECT_EQ(registration->addInfo, c.addInfo);
    EXPECT_EQ(registration->moduleName, c.moduleName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DockingRecordCases,
    testing::Values(
        RecordCase{"EmptyCaptionTakesTheModuleNameWithoutDll", u"", false, {}, u"Redis.dll", u"Redis", 0x10000000},
        RecordCase{"EveryDllGoes", u"", false, {}, u"My.dllTools.dll", u"MyTools", 0x10000000},
        RecordCase{"OnlyTheExactSpelling", u"", false, {}, u"Redis.DLL", u"Redis.DLL", 0x10000000},
        RecordCase{"AnIconAddsTabAndBarBits", u"Corvane", true, {}, u"Redis.dll", u"Corvane", 0x10000003},
        RecordCase{"AdditionalInformationAddsItsBit", u"Corvane", false, u"more", u"Redis.dll", u"Corvane", 0x10000004},
        RecordCase{"EmptyAdditionalInformationAddsNoBit", u"Corvane", false, u"", u"Redis.dll", u"Corvane", 0x10000000},
        RecordCase{"Both", u"", true, u"more", u"Redis.dll", u"Redis", 0x10000007}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(DockingWindowTest, AFailedAllocationUndoesTheConstructionAndIsPassedOn) {
    // The caption, the module name, then the record: each may be the one that fails.
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        editor.ClearSent();
        registration.reset();
        const std::size_t liveBefore = heap.LiveBlocks();
        // Armed once the panel has its window and starts to register.
        editor.OnMessage(host::NPPM_MODELESSDIALOG, [&](const fakes::SentMessage& sent) {
            if (sent.wParam == host::MODELESSDIALOGADD) heap.FailAllocationAfter(failing);
            return host::LResult{0};
        });
        EXPECT_THROW(TestPanel{}, std::bad_alloc);
        EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{host::NPPM_MODELESSDIALOG, host::NPPM_MODELESSDIALOG}));
        EXPECT_EQ(editor.Sent().back().wParam, host::MODELESSDIALOGREMOVE);
        EXPECT_EQ(editor.Sent().back().lParam, editor.Sent().front().lParam);
        EXPECT_FALSE(registration);
        EXPECT_EQ(heap.LiveBlocks(), liveBefore);
    }
}

TEST_F(DockingWindowTest, ShowAndHideGoThroughTheEditorAndMoveTheCheckMark) {
    TestPanel panel;
    editor.ClearSent();
    panel.HidePanel();
    panel.HidePanel();  // neither looks at the panel's state
    panel.ShowPanel();
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{host::NPPM_DMMHIDE, host::NPPM_SETMENUITEMCHECK,
                                                      host::NPPM_DMMHIDE, host::NPPM_SETMENUITEMCHECK,
                                                      host::NPPM_DMMSHOW, host::NPPM_SETMENUITEMCHECK}));
    const auto& sent = editor.Sent();
    EXPECT_EQ(sent[0].lParam, reinterpret_cast<host::LParam>(panel.Handle()));
    EXPECT_EQ(sent[1].lParam, 0);
    EXPECT_EQ(sent[4].lParam, reinterpret_cast<host::LParam>(panel.Handle()));
    EXPECT_EQ(sent[5].lParam, 1);
}

TEST_F(DockingWindowTest, DockingNotificationsCountOnlyFromTheMainWindowByTheirLow16Bits) {
    struct Case {
        const char* name;
        host::Hwnd from;
        std::uint32_t code;
        bool hides;
        bool floats;
    };
    const host::Hwnd main = fakes::FakeEditor::MainWindow();
    const Case cases[] = {
        {"close", main, host::DMN_CLOSE, true, false},
        {"close from the right container", main, (2u << 16) | host::DMN_CLOSE, true, false},
        {"close from an editing component", fakes::FakeEditor::MainScintilla(), host::DMN_CLOSE, false, false},
        {"close from elsewhere", reinterpret_cast<host::Hwnd>(0x9990), host::DMN_CLOSE, false, false},
        {"float", main, (1u << 16) | host::DMN_FLOAT, false, true},
        {"float from elsewhere", reinterpret_cast<host::Hwnd>(0x9990), host::DMN_FLOAT, false, false},
        {"dock", main, host::DMN_DOCK, false, false},
        {"close in the high bits only", main, host::DMN_CLOSE << 16, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPanel panel;
        editor.ClearSent();
        ui.Window(panel).extendedStyle = host::kWsExControlParent;
        Notify(panel, c.from, c.code);
        EXPECT_EQ(!editor.SentOf(host::NPPM_DMMHIDE).empty(), c.hides);
        if (c.hides) {
            EXPECT_EQ(LastCheck(), std::make_pair(ShowDialogCommandId(), host::LParam(0)));
        }
        EXPECT_EQ(!ui.Window(panel).extendedStyleWrites.empty(), c.floats);
        // Whatever it is, the form's own handling gets it too.
        ASSERT_EQ(ui.Window(panel).defaultProcessed.size(), 1u);
        EXPECT_EQ(ui.Window(panel).defaultProcessed[0].Msg, host::kWmNotify);
    }
}

TEST_F(DockingWindowTest, ClearControlParentWritesThePanelsStyleWithoutTheFlagToEveryControlWithChildren) {
    TestPanel panel;
    ui.Window(panel).extendedStyle = host::kWsExControlParent | 0x100;
    panel.ClearControlParent();
    for (const toolkit::Control* c :
         std::initializer_list<const toolkit::Control*>{&panel, &panel.outer, &panel.inner}) {
        EXPECT_EQ(ui.Window(*c).extendedStyleWrites, (std::vector<std::uint32_t>{0x100}));
    }
    for (const toolkit::Control* c :
         std::initializer_list<const toolkit::Control*>{&panel.text, &panel.button, &panel.label, &panel.innerButton}) {
        EXPECT_TRUE(ui.Window(*c).extendedStyleWrites.empty());
    }
}

TEST_F(DockingWindowTest, ClearControlParentWritesNothingWithoutTheFlagOrWithoutChildren) {
    TestPanel panel;
    ui.Window(panel).extendedStyle = 0x100;
    panel.ClearControlParent();
    EXPECT_TRUE(ui.Window(panel).extendedStyleWrites.empty());
    EXPECT_TRUE(ui.Window(panel.outer).extendedStyleWrites.empty());

    framework::DockingWindow empty(0, u"Redis.dll", nullptr, {u"Corvane", {}, host::DWS_DF_CONT_RIGHT});
    ui.Window(empty).extendedStyle = host::kWsExControlParent;
    Notify(empty, fakes::FakeEditor::MainWindow(), host::DMN_FLOAT);
    EXPECT_TRUE(ui.Window(empty).extendedStyleWrites.empty());
}

TEST_F(DockingWindowTest, ASecondDisposeSendsAndFreesNothing) {
    TestPanel panel;
    int componentDisposals = 0;
    panel.Components().Add(std::make_unique<CountedComponent>(componentDisposals));
    const host::Hwnd handle = panel.Handle();
    const void* record = panel.NativeDockingRecord();
    editor.ClearSent();

    panel.Dispose();
    EXPECT_FALSE(heap.IsLive(record));
    EXPECT_EQ(heap.FreedSizes(), (std::vector<std::size_t>{72}));
    EXPECT_EQ(panel.NativeDockingRecord(), nullptr);
    ASSERT_EQ(editor.Sent().size(), 1u);
    EXPECT_EQ(editor.Sent()[0].message, host::NPPM_MODELESSDIALOG);
    EXPECT_EQ(editor.Sent()[0].wParam, host::MODELESSDIALOGREMOVE);
    EXPECT_EQ(editor.Sent()[0].lParam, reinterpret_cast<host::LParam>(handle));
    EXPECT_EQ(componentDisposals, 1);
    EXPECT_FALSE(ui.HasWindow(panel));
    EXPECT_FALSE(ui.HasWindow(panel.button));
    // The strings stay for the editor, which may still show them.
    EXPECT_EQ(heap.LiveBlocks(), 2u);

    const std::size_t freed = heap.Frees();
    panel.Dispose();
    EXPECT_EQ(heap.Frees(), freed);
    EXPECT_EQ(editor.Sent().size(), 1u);
}

TEST_F(DockingWindowTest, DisposingFalseLeavesTheComponents) {
    TestPanel panel;
    int componentDisposals = 0;
    panel.Components().Add(std::make_unique<CountedComponent>(componentDisposals));
    panel.Dispose(false);
    EXPECT_EQ(componentDisposals, 0);
    EXPECT_EQ(editor.SentOf(host::NPPM_MODELESSDIALOG).size(), 2u);
    EXPECT_TRUE(panel.IsDisposed());
}

class DockingKeys : public DockingWindowTest {
protected:
    DockingKeys() {
        panel.AttachKeyHandlers();
        editor.ClearSent();
    }
    std::vector<host::Hwnd> FocusGrabs() const {
        std::vector<host::Hwnd> windows;
        for (const auto& sent : editor.SentOf(host::SCI_GRABFOCUS)) windows.push_back(sent.window);
        return windows;
    }
    TestPanel panel;
};

TEST_F(DockingKeys, EnterReleasedOnAButtonClicksItOnceAndOnlyWhenEnabled) {
    panel.AttachKeyHandlers();  // a second call attaches nothing more
    EXPECT_TRUE(panel.KeyHandlersAttached());
    panel.button.Focus();
    ui.PressKey(Keys::Enter);
    EXPECT_EQ(panel.clicks, 1);
    ui.PressKey(Keys::Enter | Keys::Shift);  // with or without modifiers
    EXPECT_EQ(panel.clicks, 2);
    panel.button.SetEnabled(false);
    ui.PressKey(Keys::Enter);
    EXPECT_EQ(panel.clicks, 2);
}

TEST_F(DockingKeys, SpaceAndTabOnAButtonDoNothing) {
    panel.button.Focus();
    ui.PressKey(Keys::Space);
    ui.PressKey(Keys::Tab);
    ui.PressKey(Keys::Tab | Keys::Shift);
    EXPECT_EQ(panel.clicks, 0);
    EXPECT_TRUE(panel.button.Focused());
}

TEST_F(DockingKeys, EscapeAloneGivesTheCurrentEditingComponentTheFocus) {
    panel.text.Focus();
    ui.PressKey(Keys::Escape);
    EXPECT_EQ(FocusGrabs(), (std::vector<host::Hwnd>{fakes::FakeEditor::MainScintilla()}));
    ASSERT_EQ(editor.SentOf(host::NPPM_GETCURRENTSCINTILLA).size(), 1u);

    editor.SetCurrentView(1);
    panel.button.Focus();
    ui.PressKey(Keys::Escape);
    EXPECT_EQ(FocusGrabs().back(), fakes::FakeEditor::SecondScintilla());

    editor.ClearSent();
    for (const Keys modifier : {Keys::Shift, Keys::Control, Keys::Alt}) ui.PressKey(Keys::Escape | modifier);
    EXPECT_TRUE(FocusGrabs().empty());
}

TEST_F(DockingKeys, TabTypedIntoTheTextBoxInsertsNothingAndMovesNothing) {
    panel.text.Focus();
    ui.Type(u"host:6379");
    ui.PressKey(Keys::Tab);
    ui.Type(u"	");
    EXPECT_EQ(panel.text.Text(), u"host:6379");
    EXPECT_TRUE(panel.text.Focused());
}

TEST_F(DockingWindowTest, WithoutTheHandlersTheToolkitsDefaultsRemainButTabStaysPut) {
    TestPanel panel;
    panel.button.Focus();
    ui.PressKey(Keys::Space);  // a button's own keyboard click
    EXPECT_EQ(panel.clicks, 1);
    ui.PressKey(Keys::Enter);
    EXPECT_EQ(panel.clicks, 1);
    ui.PressKey(Keys::Tab);
    EXPECT_TRUE(panel.button.Focused());
    EXPECT_TRUE(editor.SentOf(host::SCI_GRABFOCUS).empty());
    ui.PressKey(Keys::Escape);
    EXPECT_TRUE(editor.SentOf(host::SCI_GRABFOCUS).empty());
}

}  // namespace
