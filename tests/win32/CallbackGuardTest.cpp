// Real windows under Wine: a failure in any callback that the system makes
// into the toolkit (a window of its own class, a subclassed system control, a
// child's notification to its parent, the list view asking for a cell's text,
// a timer, a piece of posted work) is reported once, the message gets its
// default handling, and the process goes on.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "fakes/FakeCulture.h"
#include "fakes/RecordingDialogs.h"
#include "toolkit/Button.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Dispatcher.h"
#include "toolkit/Form.h"
#include "toolkit/TableLayoutPanel.h"
#include "toolkit/TextBox.h"
#include "win32/Services.h"

namespace {

using toolkit::SizeType;

HWND Hwnd(const toolkit::Control& control) { return static_cast<HWND>(control.Handle()); }

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PumpFor(ULONGLONG ms) {
    const ULONGLONG until = GetTickCount64() + ms;
    while (GetTickCount64() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
}

// A form that fails on one message of its own window.
class FailingForm : public toolkit::Form {
public:
    FailingForm() {
        SuspendLayout();
        table.SetDock(toolkit::DockStyle::Fill);
        table.ColumnStyles() = {{SizeType::Percent, 100}};
        table.RowStyles() = {{SizeType::Absolute, 30}, {SizeType::Absolute, 30}, {SizeType::Percent, 100}};
        table.Add(text, 0, 0);
        table.Add(button, 0, 1);
        table.Add(grid, 0, 2);
        text.SetDock(toolkit::DockStyle::Fill);
        button.SetDock(toolkit::DockStyle::Fill);
        button.SetText(u"Press");
        grid.SetDock(toolkit::DockStyle::Fill);
        grid.Model().AddColumns({{u"Key", u"Key", 100, toolkit::ColumnAutoSize::Fill},
                                 {u"Size", u"Size", 65, toolkit::ColumnAutoSize::AllCells}});
        SetClientSize({500, 300});
        Add(table);
        ResumeLayout(false);
    }

    UINT failOn = 0;
    const char* failure = "";
    int failures = 0;
    toolkit::TableLayoutPanel table;
    toolkit::TextBox text;
    toolkit::Button button;
    toolkit::DataGrid grid;

protected:
    void WndProc(toolkit::Message& message) override {
        if (message.Msg == failOn) {
            ++failures;
            throw std::runtime_error(failure);
        }
        Form::WndProc(message);
    }
};

// Each case fails with a text of its own: a text once shown is not shown
// again by a callback for the rest of the process, which all cases share.

// A cell object whose text cannot be made.
struct Unprintable {
    std::u16string ToString() const { throw std::runtime_error("this cell has no text"); }
};

class CallbackGuard : public testing::Test {
protected:
    static void SetUpTestSuite() { win32::InstallServices(); }
    void SetUp() override { form.Show(); }
    void TearDown() override { Pump(); }

    // How many boxes showed that text.
    std::size_t Boxes(const std::u16string& text) const {
        std::size_t count = 0;
        for (const fakes::ShownMessage& shown : dialogs.shown) count += shown.text == text ? 1 : 0;
        return count;
    }

    fakes::RecordingDialogs dialogs;
    platform::ScopedService<platform::Dialogs> dialogService{dialogs};
    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService{culture};
    FailingForm form;
};

TEST_F(CallbackGuard, AFormsWindowThatFailsGetsTheDefaultHandling) {
    form.failOn = WM_SETTEXT;
    form.failure = "the form failed on WM_SETTEXT";
    EXPECT_TRUE(SendMessageW(Hwnd(form), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"set by default")));
    wchar_t caption[32] = L"";
    GetWindowTextW(Hwnd(form), caption, 32);
    EXPECT_STREQ(caption, L"set by default");
    EXPECT_EQ(form.failures, 1);
    EXPECT_EQ(Boxes(u"std::runtime_error: the form failed on WM_SETTEXT"), 1u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(CallbackGuard, ASubclassedControlThatFailsGetsItsOwnHandling) {
    int presses = 0;
    form.text.KeyPress.Add([&](toolkit::Control&, toolkit::KeyPressEventArgs&) {
        ++presses;
        throw std::runtime_error("the key press failed");
    });
    SendMessageW(Hwnd(form.text), WM_CHAR, 'x', 0);
    SendMessageW(Hwnd(form.text), WM_CHAR, 'y', 0);
    // The edit control took the characters, and the model heard of them.
    EXPECT_EQ(form.text.Text(), u"xy");
    EXPECT_EQ(presses, 2);
    // The same failure again shows nothing new: a callback runs as often as the system wants.
    EXPECT_EQ(Boxes(u"std::runtime_error: the key press failed"), 1u);
}

TEST_F(CallbackGuard, AChildsNotificationThatFailsIsReportedByItsParent) {
    int clicks = 0;
    form.button.Click.Add([&](toolkit::Control&, toolkit::EventArgs&) {
        ++clicks;
        throw std::runtime_error("the click failed");
    });
    SendMessageW(Hwnd(form.button), BM_CLICK, 0, 0);
    SendMessageW(Hwnd(form.button), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Boxes(u"std::runtime_error: the click failed"), 1u);
}

TEST_F(CallbackGuard, ACellWhoseTextCannotBeMadeShowsNothingAndTheListGoesOn) {
    const auto object = std::make_shared<const Unprintable>();
    form.grid.Model().AddRow({toolkit::CellObject(object), u"1.00 B"});
    form.grid.Model().MoveCurrentCell(0, 0, false);  // the list counts the row now
    const HWND list = Hwnd(form.grid);
    ASSERT_EQ(ListView_GetItemCount(list), 1);
    wchar_t text[64] = L"untouched";
    ListView_GetItemText(list, 0, 0, text, 64);
    EXPECT_STREQ(text, L"");
    ListView_GetItemText(list, 0, 1, text, 64);
    EXPECT_STREQ(text, L"1.00 B");
    // Painting asks for the cell again and again.
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Boxes(u"std::runtime_error: this cell has no text"), 1u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(CallbackGuard, ATimerThatFailsEveryTimeShowsOneBox) {
    form.failOn = WM_TIMER;
    form.failure = "the form failed on WM_TIMER";
    SetTimer(Hwnd(form), 7, 5, nullptr);
    PumpFor(300);
    KillTimer(Hwnd(form), 7);
    EXPECT_GE(form.failures, 3);
    EXPECT_EQ(Boxes(u"std::runtime_error: the form failed on WM_TIMER"), 1u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(CallbackGuard, PostedWorkThatFailsLeavesTheWorkAfterItToRun) {
    std::vector<int> ran;
    std::thread client([&] {
        toolkit::UiExecutor()([&] {
            ran.push_back(1);
            throw std::runtime_error("the posted work failed");
        });
        toolkit::UiExecutor()([&] { ran.push_back(2); });
    });
    client.join();
    for (int i = 0; i < 100 && ran.size() < 2; ++i) PumpFor(20);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(Boxes(u"std::runtime_error: the posted work failed"), 1u);
}

}  // namespace
