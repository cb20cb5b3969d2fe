#include "toolkit/Form.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/RecordingDialogs.h"
#include "platform/NativeHandles.h"
#include "toolkit/Button.h"
#include "toolkit/ComponentContainer.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Label.h"
#include "toolkit/LinkLabel.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TableLayoutPanel.h"
#include "toolkit/TextBox.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

TEST(Form, TabOrderIsDepthFirstBySiblingTabIndexWithSelectableControlsOnly) {
    toolkit::headless::HeadlessBackend ui;
    toolkit::Form form;
    toolkit::TableLayoutPanel outer;
    toolkit::TableLayoutPanel top;
    toolkit::Button connect;
    toolkit::TextBox address;
    toolkit::Label label;
    toolkit::Button load;
    toolkit::DataGrid grid;
    // Added in another order than their tab indices.
    outer.Add(grid, 0, 1);
    outer.Add(top, 0, 0);
    outer.Add(load, 0, 2);
    top.Add(connect, 2, 0);
    top.Add(address, 1, 0);
    top.Add(label, 0, 0);
    grid.SetTabIndex(3);
    top.SetTabIndex(0);
    load.SetTabIndex(2);
    connect.SetTabIndex(1);
    address.SetTabIndex(0);
    label.SetTabIndex(2);
    form.Add(outer);
    EXPECT_EQ(form.TabOrder(), (std::vector<toolkit::Control*>{&address, &connect, &load, &grid}));

    load.SetEnabled(false);
    connect.SetVisible(false);
    EXPECT_EQ(form.TabOrder(), (std::vector<toolkit::Control*>{&address, &grid}));
}

// The active window (another program's, or the editor's) owns the modal form.
TEST(Form, AModalFormDisablesTheActiveWindowUntilItClosesThenReactivatesIt) {
    toolkit::headless::HeadlessBackend ui;
    const auto editor = reinterpret_cast<platform::Hwnd>(0x4400);
    ui.SetActiveWindow(editor);
    toolkit::Form dialog;
    toolkit::LinkLabel link;
    toolkit::Label caption;
    dialog.Add(caption);
    dialog.Add(link);

    bool ranWhileOpen = false;
    ui.Queue().Post([&] {
        ranWhileOpen = true;
        EXPECT_TRUE(ui.IsWindowDisabled(editor));
        EXPECT_EQ(ui.ActiveWindow(), dialog.Handle());
        EXPECT_TRUE(dialog.Visible());
        EXPECT_TRUE(link.Focused());         // the only control that takes the focus
        ui.PressKey(toolkit::Keys::Escape);  // no cancel button: nothing closes
        EXPECT_TRUE(dialog.Visible());
        ui.CloseByUser(dialog);
    });
    dialog.ShowDialog();

    EXPECT_TRUE(ranWhileOpen);
    EXPECT_FALSE(ui.IsWindowDisabled(editor));
    EXPECT_EQ(ui.ActiveWindow(), editor);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(dialog.IsHandleCreated());
    EXPECT_FALSE(ui.HasWindow(link));
    EXPECT_FALSE(dialog.IsDisposed());
}

TEST(Form, ShowReturnsAtOnceWithTheWindowShown) {
    toolkit::headless::HeadlessBackend ui;
    toolkit::Form form;
    EXPECT_FALSE(form.Visible());
    form.Show();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(ui.Window(form).visible);
    EXPECT_EQ(ui.Window(form).extendedStyle, platform::kWsExControlParent);
}

class DisposingForm : public toolkit::Form {
public:
    std::vector<bool> disposals;
    toolkit::ComponentContainer components;

    using Form::Dispose;
    void Dispose(bool disposing) override {
        disposals.push_back(disposing);
        if (disposing) components.Dispose();
        Form::Dispose(disposing);
    }
};

struct CountedComponent : toolkit::Component {
    explicit CountedComponent(int& count) : count(count) {}
    void Dispose() override { ++count; }
    int& count;
};

TEST(Form, DisposeRunsTheOverrideWithTrueAndDestroysEveryWindow) {
    toolkit::headless::HeadlessBackend ui;
    DisposingForm form;
    toolkit::Button button;
    int disposedComponents = 0;
    form.components.Add(std::make_unique<CountedComponent>(disposedComponents));
    form.Add(button);
    form.Show();
    ASSERT_TRUE(ui.HasWindow(button));

    form.Dispose();
    EXPECT_EQ(form.disposals, (std::vector<bool>{true}));
    EXPECT_EQ(disposedComponents, 1);
    EXPECT_EQ(form.components.Count(), 0u);
    EXPECT_TRUE(form.IsDisposed());
    EXPECT_TRUE(button.IsDisposed());
    EXPECT_FALSE(ui.HasWindow(form));
    EXPECT_FALSE(ui.HasWindow(button));
    form.CreateControl();  // a disposed control gets no new window
    EXPECT_FALSE(ui.HasWindow(form));
}

TEST(Form, TheBaseWindowProcedurePassesEveryMessageToTheToolkit) {
    toolkit::headless::HeadlessBackend ui;
    toolkit::Form form;
    form.Show();
    ui.SendMessage(form, 0x0111, 7, 9);
    ASSERT_EQ(ui.Window(form).defaultProcessed.size(), 1u);
    EXPECT_EQ(ui.Window(form).defaultProcessed[0].Msg, 0x0111u);
    EXPECT_EQ(ui.Window(form).defaultProcessed[0].WParam, 7u);
}

TEST(MessageBox, HasNoIconAndTheActiveWindowForOwner) {
    fakes::RecordingDialogs dialogs;
    platform::ScopedService<platform::Dialogs> installed(dialogs);
    toolkit::ShowMessageBox(u"Set the server address", u"Corvane");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, u"Set the server address");
    EXPECT_EQ(dialogs.shown[0].caption, u"Corvane");
    EXPECT_EQ(dialogs.shown[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(dialogs.shown[0].owner, platform::MessageOwner::ActiveWindow);
}

}  // namespace
