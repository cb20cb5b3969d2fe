// "Show dialog", the notifications and shutdown, as the editor drives them
// through the entry points. Each test walks one editor session from the first
// export call on.
#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeCulture.h"
#include "framework/MenuTable.h"
#include "framework/PluginState.h"
#include "host/NppMessages.h"
#include "shell/EntryPoints.h"
#include "shell/Main.h"
#include "support/panel/PanelWorld.h"

namespace {

// The panel's world with the fake culture; the entry points build the menu.
class PanelCommand : public panel_test::PanelWorld {
protected:
    PanelCommand() {
        framework::SetModuleFileName(u"Corvane.dll");  // as the DLL does before setInfo
        shell::entry::SetInfo(fakes::FakeEditor::Handles());
        std::int32_t count = 0;
        records = shell::entry::GetFuncsArray(&count);
        for (int i = 0; i < count; ++i) records[i].CmdID = 22000 + i;
        Notify(fakes::FakeEditor::MainWindow(), host::NPPN_TBMODIFICATION);
        editor.ClearSent();
    }
    // The panel goes with the world it was built in; the session's other
    // state is put back before the next test.
    ~PanelCommand() override {
        if (shell::Main::Instance != nullptr) shell::Main::Instance->BrowserWindow.reset();
    }

    void Notify(host::Hwnd from, std::uint32_t code) {
        host::Notification n{};
        n.nmhdr.hwndFrom = from;
        n.nmhdr.code = code;
        shell::entry::BeNotified(&n);
    }
    // As the editor calls the entry: Alt+F10.
    void ShowDialog() { records[0].PFunc(); }

    std::vector<std::intptr_t> ChecksSent() const {
        std::vector<std::intptr_t> checks;
        for (const auto& sent : editor.SentOf(host::NPPM_SETMENUITEMCHECK)) {
            EXPECT_EQ(sent.wParam, 22000u);  // the editor's id of "Show dialog"
            checks.push_back(sent.lParam);
        }
        return checks;
    }

    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService{culture};
    host::FuncItem* records = nullptr;
};

TEST_F(PanelCommand, ThreeUsesCreateHideAndShowWithTheCheckMarkFollowing) {
    ShowDialog();
    ASSERT_NE(shell::Main::Instance->BrowserWindow, nullptr);
    browser::Form1& panel = *shell::Main::Instance->BrowserWindow;
    const auto registrations = editor.SentOf(host::NPPM_DMMREGASDCKDLG);
    ASSERT_EQ(registrations.size(), 1u);
    const auto* record = reinterpret_cast<const host::TbData*>(registrations[0].lParam);
    EXPECT_EQ(std::u16string(record->pszModuleName), u"Corvane.dll");
    EXPECT_EQ(std::u16string(record->pszName), u"Corvane");
    EXPECT_EQ(record->dlgID, shell::Main::BrowserDialogId);
    EXPECT_TRUE(editor.SentOf(host::NPPM_DMMSHOW).empty());  // the registration brings it up

    ShowDialog();
    ASSERT_EQ(editor.SentOf(host::NPPM_DMMHIDE).size(), 1u);
    EXPECT_EQ(editor.SentOf(host::NPPM_DMMHIDE)[0].lParam, reinterpret_cast<host::LParam>(panel.Handle()));
    ui.SetWindowVisible(panel, false);  // as the editor does on NPPM_DMMHIDE

    ShowDialog();
    ASSERT_EQ(editor.SentOf(host::NPPM_DMMSHOW).size(), 1u);
    EXPECT_EQ(ChecksSent(), (std::vector<std::intptr_t>{1, 0, 1}));
    EXPECT_EQ(shell::Main::Instance->BrowserWindow.get(), &panel);  // built once
}

// The editor restores a docked panel at start-up by the library's file name,
// so a renamed library registers under its new name, exactly as spelled.
TEST_F(PanelCommand, ThePanelIsRegisteredUnderTheLibrarysOwnFileName) {
    framework::SetModuleFileName(u"corvane-x64 (copy).DLL");
    ShowDialog();
    const auto registrations = editor.SentOf(host::NPPM_DMMREGASDCKDLG);
    ASSERT_EQ(registrations.size(), 1u);
    const auto* record = reinterpret_cast<const host::TbData*>(registrations[0].lParam);
    EXPECT_EQ(std::u16string(record->pszModuleName), u"corvane-x64 (copy).DLL");
    EXPECT_EQ(std::u16string(record->pszName), u"Corvane");
}

// A settings box shown while the panel is built has no owner, so the user can
// press Alt+F10 again meanwhile: that use does nothing.
TEST_F(PanelCommand, AUseWhileThePanelIsBeingBuiltDoesNothing) {
    settings_test::WriteBytes(folder.Path() / "Corvane.ini",
                              "RedisDefaultServer=first:1\r\nRedisDefaultServer=second:2\r\n");
    // Pressed once, while the first box is open (a second panel would show its own box).
    dialogs.onShow = [&](const fakes::ShownMessage&) {
        if (dialogs.shown.size() == 1) ShowDialog();
    };

    ShowDialog();

    EXPECT_EQ(dialogs.shown.size(), 1u);  // the Parsing box of the repeated key
    ASSERT_NE(shell::Main::Instance->BrowserWindow, nullptr);
    browser::Form1& panel = *shell::Main::Instance->BrowserWindow;
    const auto registrations = editor.SentOf(host::NPPM_DMMREGASDCKDLG);
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(reinterpret_cast<const host::TbData*>(registrations[0].lParam)->hClient, panel.Handle());
    EXPECT_EQ(editor.SentOf(host::NPPM_MODELESSDIALOG).size(), 1u);
    EXPECT_FALSE(panel.IsDisposed());
    EXPECT_EQ(panel.TxtRedisServer.Text(), u"first:1");
    EXPECT_EQ(ChecksSent(), std::vector<std::intptr_t>{1});

    // Once built, the command toggles the panel as ever.
    dialogs.onShow = nullptr;
    ShowDialog();
    EXPECT_EQ(editor.SentOf(host::NPPM_DMMHIDE).size(), 1u);
}

TEST_F(PanelCommand, APanelHiddenAnyOtherWayIsShownAgain) {
    ShowDialog();
    ui.SetWindowVisible(*shell::Main::Instance->BrowserWindow, false);  // the editor's docking manager, say
    ShowDialog();
    EXPECT_EQ(editor.SentOf(host::NPPM_DMMSHOW).size(), 1u);
    EXPECT_TRUE(editor.SentOf(host::NPPM_DMMHIDE).empty());
}

TEST_F(PanelCommand, AFailedConstructionIsReportedAndTheNextUseBuildsAgain) {
    // The caption and module name get their blocks; the record's own block fails.
    const std::size_t liveBefore = heap.LiveBlocks();
    heap.FailAllocationAfter(2);
    ShowDialog();
    EXPECT_EQ(shell::Main::Instance->BrowserWindow, nullptr);
    EXPECT_EQ(heap.LiveBlocks(), liveBefore);  // everything undone
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, u"Corvane");

    ShowDialog();
    EXPECT_NE(shell::Main::Instance->BrowserWindow, nullptr);
    EXPECT_EQ(editor.SentOf(host::NPPM_DMMREGASDCKDLG).size(), 1u);
}

TEST_F(PanelCommand, ShutdownDisposesThePanelThenFreesTheTableAndTheName) {
    ShowDialog();
    const host::Hwnd window = shell::Main::Instance->BrowserWindow->Handle();
    Notify(fakes::FakeEditor::MainWindow(), host::NPPN_SHUTDOWN);

    const auto removals = editor.SentOf(host::NPPM_MODELESSDIALOG);
    ASSERT_EQ(removals.size(), 2u);  // added at construction, removed at shutdown
    EXPECT_EQ(removals[1].wParam, host::MODELESSDIALOGREMOVE);
    EXPECT_EQ(removals[1].lParam, reinterpret_cast<host::LParam>(window));
    EXPECT_EQ(shell::entry::GetName(), nullptr);
    // The caption and module name stay for the editor; the record, table, shortcuts and name are gone.
    EXPECT_EQ(heap.LiveBlocks(), 2u);
    EXPECT_TRUE(shell::Main::Instance->BrowserWindow->IsDisposed());
}

struct NotificationCase {
    const char* name;
    int sender;  // 0 main window, 1 editing component, 2 another window
    std::uint32_t code;
    bool refreshesIds;
    bool shutsDown;
};

class Notifications : public PanelCommand, public testing::WithParamInterface<NotificationCase> {};

TEST_P(Notifications, OnlyTheMainWindowsToolbarAndShutdownCount) {
    const NotificationCase& c = GetParam();
    ShowDialog();
    const host::Hwnd senders[] = {fakes::FakeEditor::MainWindow(), fakes::FakeEditor::MainScintilla(),
                                  reinterpret_cast<host::Hwnd>(0x4242)};
    for (int i = 0; i < 4; ++i) records[i].CmdID = 23000 + i;
    editor.ClearSent();

    Notify(senders[c.sender], c.code);

    // After a refresh the check mark goes to the new id; otherwise to the old one.
    const auto& table = framework::MenuTable::Instance();
    EXPECT_EQ(table.Entries()[0].CmdID, c.refreshesIds ? 23000 : 22000);
    EXPECT_EQ(shell::entry::GetName() == nullptr, c.shutsDown);
    EXPECT_EQ(shell::Main::Instance->BrowserWindow->IsDisposed(), c.shutsDown);
    if (!c.shutsDown) {
        EXPECT_TRUE(shell::Main::Instance->BrowserWindow->Visible());  // the panel is left as it was
        EXPECT_TRUE(editor.Sent().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Notifications,
    testing::Values(NotificationCase{"MainReady", 0, host::NPPN_READY, false, false},
                    NotificationCase{"MainToolbar", 0, host::NPPN_TBMODIFICATION, true, false},
                    NotificationCase{"MainShutdown", 0, host::NPPN_SHUTDOWN, false, true},
                    NotificationCase{"MainDarkMode", 0, host::NPPN_DARKMODECHANGED, false, false},
                    NotificationCase{"ScintillaToolbar", 1, host::NPPN_TBMODIFICATION, false, false},
                    NotificationCase{"ScintillaShutdown", 1, host::NPPN_SHUTDOWN, false, false},
                    NotificationCase{"ScintillaDarkMode", 1, host::NPPN_DARKMODECHANGED, false, false},
                    NotificationCase{"OtherToolbar", 2, host::NPPN_TBMODIFICATION, false, false},
                    NotificationCase{"OtherShutdown", 2, host::NPPN_SHUTDOWN, false, false},
                    NotificationCase{"OtherReady", 2, host::NPPN_READY, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
