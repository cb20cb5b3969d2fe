// The toolkit's Windows back end with real windows, under Wine: layout at
// the actual font, keys through an IsDialogMessageW loop as the editor runs
// it, the virtual list view, the dispatcher window and modal forms.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "fakes/FakeCulture.h"
#include "toolkit/Button.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Dispatcher.h"
#include "toolkit/Form.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/LinkLabel.h"
#include "toolkit/TableLayoutPanel.h"
#include "toolkit/TextBox.h"
#include "win32/Services.h"

namespace {

using toolkit::Keys;
using toolkit::SizeType;

HWND Hwnd(const toolkit::Control& control) { return static_cast<HWND>(control.Handle()); }

// Runs the messages waiting, as the editor's loop does: dialog messages first.
void Pump(HWND dialog = nullptr) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (dialog != nullptr && IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Runs messages until the list counts the rows wanted or the time is up.
int PumpUntilCounted(HWND list, int rows, ULONGLONG patienceMs = 2000) {
    const ULONGLONG until = GetTickCount64() + patienceMs;
    while (ListView_GetItemCount(list) != rows && GetTickCount64() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return ListView_GetItemCount(list);
}

void PostKey(HWND window, UINT vk, bool down) {
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16);
    if (!down) lParam |= (1LL << 30) | (1LL << 31);
    PostMessageW(window, down ? WM_KEYDOWN : WM_KEYUP, vk, lParam);
}

void PressKey(HWND window, UINT vk, HWND dialog) {
    PostKey(window, vk, true);
    Pump(dialog);
    PostKey(window, vk, false);
    Pump(dialog);
}

// Holds Shift (or not) for the key state the toolkit reads.
void HoldShift(bool held) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = held ? 0x80 : 0;
    SetKeyboardState(state);
}

toolkit::Rect WindowRectInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

class ToolkitWindows : public testing::Test {
protected:
    static void SetUpTestSuite() { win32::InstallServices(); }
    void TearDown() override {
        HoldShift(false);
        Pump();
    }
};

// A form designed at 8 x 20 with a text box, a button and a label in a table.
class SampleForm : public toolkit::Form {
public:
    SampleForm() {
        SuspendLayout();
        table.SetDock(toolkit::DockStyle::Fill);
        table.ColumnStyles() = {{SizeType::AutoSize, 0}, {SizeType::Percent, 100}, {SizeType::Absolute, 100}};
        table.RowStyles() = {{SizeType::Absolute, 40}, {SizeType::Percent, 100}};
        table.Add(label, 0, 0);
        table.Add(text, 1, 0);
        table.Add(button, 2, 0);
        table.Add(grid, 0, 1);
        label.SetAutoSize(true);
        label.SetText(u"Server Redis:");
        text.SetDock(toolkit::DockStyle::Fill);
        button.SetDock(toolkit::DockStyle::Fill);
        button.SetText(u"Connect");
        grid.SetDock(toolkit::DockStyle::Fill);
        text.SetTabIndex(0);
        button.SetTabIndex(1);
        grid.SetTabIndex(2);
        SetAutoScaleDimensions({8, 20});
        SetAutoScaleMode(toolkit::AutoScaleMode::Font);
        SetClientSize({600, 400});
        Add(table);
        ResumeLayout(false);
        button.Click.Add([this](toolkit::Control&, toolkit::EventArgs&) { ++clicks; });
    }

    bool swallowTab = false;
    int clicks = 0;
    toolkit::TableLayoutPanel table;
    toolkit::Label label;
    toolkit::TextBox text;
    toolkit::Button button;
    toolkit::DataGrid grid;

protected:
    bool ProcessDialogKey(Keys keyData) override {
        if (swallowTab && toolkit::KeyCodeOf(keyData) == Keys::Tab) return true;
        return Form::ProcessDialogKey(keyData);
    }
};

TEST_F(ToolkitWindows, WindowsLandWhereTheModelPutsThemAtTheActualFont) {
    SampleForm form;
    form.Show();
    const toolkit::SizeF font = toolkit::CurrentBackend().FontAverageCharSize();
    ASSERT_GT(font.Width, 0);
    ASSERT_GT(font.Height, 0);
    const toolkit::Size client{static_cast<int>(std::lround(600 * font.Width / 8)),
                               static_cast<int>(std::lround(400 * font.Height / 20))};
    EXPECT_EQ(form.Bounds().Size(), client);
    RECT rect;
    GetClientRect(Hwnd(form), &rect);
    EXPECT_EQ(rect.right, client.Width);
    EXPECT_EQ(rect.bottom, client.Height);
    for (const toolkit::Control* c : std::initializer_list<const toolkit::Control*>{
             &form.table, &form.label, &form.text, &form.button, &form.grid}) {
        EXPECT_EQ(WindowRectInParent(Hwnd(*c)), c->Bounds());
    }
    // The label measures its text in the font; the text box is one line of it high.
    SIZE extent;
    const HDC dc = GetDC(Hwnd(form.label));
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Hwnd(form.label), WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc, L"Server Redis:", 13, &extent);
    ReleaseDC(Hwnd(form.label), dc);
    EXPECT_EQ(form.label.Bounds().Width, extent.cx);
    EXPECT_EQ(form.text.Bounds().Height, static_cast<int>(font.Height) + 7);
    // Windows with children hold their children in dialog navigation.
    EXPECT_TRUE(GetWindowLongPtrW(Hwnd(form), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(GetWindowLongPtrW(Hwnd(form.table), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_FALSE(GetWindowLongPtrW(Hwnd(form.button), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

TEST_F(ToolkitWindows, KeysReachTheToolkitThroughTheEditorsDialogLoop) {
    SampleForm form;
    form.swallowTab = true;
    form.Show();
    EXPECT_TRUE(SendMessageW(Hwnd(form.text), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
    EXPECT_TRUE(SendMessageW(Hwnd(form.button), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);

    std::vector<Keys> ups;
    form.text.KeyUp.Add([&](toolkit::Control&, toolkit::KeyEventArgs& e) { ups.push_back(e.KeyData); });
    form.text.Focus();
    ASSERT_EQ(GetFocus(), Hwnd(form.text));
    PressKey(Hwnd(form.text), 'A', Hwnd(form));
    EXPECT_EQ(form.text.Text(), u"a");  // typed through the dialog loop

    // Tab is the form's to take: the dialog manager moves no focus.
    PressKey(Hwnd(form.text), VK_TAB, Hwnd(form));
    EXPECT_EQ(GetFocus(), Hwnd(form.text));
    EXPECT_EQ(form.text.Text(), u"a");

    HoldShift(true);
    PressKey(Hwnd(form.text), VK_ESCAPE, Hwnd(form));
    HoldShift(false);
    EXPECT_EQ(ups, (std::vector<Keys>{Keys::A, Keys::Tab, Keys::Escape | Keys::Shift}));

    // A handler that suppresses the key keeps its character out of the box.
    form.text.KeyDown.Add([](toolkit::Control&, toolkit::KeyEventArgs& e) {
        if (e.KeyCode() == Keys::A) e.SuppressKeyPress();
    });
    PressKey(Hwnd(form.text), 'A', Hwnd(form));
    EXPECT_EQ(form.text.Text(), u"a");
}

TEST_F(ToolkitWindows, WithoutATakerTabMovesTheFocusInTabOrder) {
    SampleForm form;
    form.Show();
    form.text.Focus();
    PressKey(Hwnd(form.text), VK_TAB, Hwnd(form));
    EXPECT_EQ(GetFocus(), Hwnd(form.button));
    PressKey(Hwnd(form.button), VK_TAB, Hwnd(form));
    EXPECT_EQ(GetFocus(), Hwnd(form.grid));
}

TEST_F(ToolkitWindows, ButtonsTextBoxesAndLinksReportTheUser) {
    SampleForm form;
    toolkit::LinkLabel link;
    link.SetAutoSize(true);
    link.SetText(u"https://example.org/");
    link.SetLocation({5, 300});
    form.Add(link);
    int linkClicks = 0;
    link.LinkClicked.Add([&](toolkit::Control&, toolkit::LinkClickedEventArgs&) { ++linkClicks; });
    form.Show();

    SendMessageW(Hwnd(form.button), BM_CLICK, 0, 0);
    EXPECT_EQ(form.clicks, 1);
    form.button.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(Hwnd(form.button)));

    SendMessageW(Hwnd(form.text), WM_CHAR, 'x', 0);
    EXPECT_EQ(form.text.Text(), u"x");
    form.text.SetText(u"localhost:6379");
    wchar_t shown[32];
    GetWindowTextW(Hwnd(form.text), shown, 32);
    EXPECT_STREQ(shown, L"localhost:6379");

    SendMessageW(Hwnd(link), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(Hwnd(link), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(linkClicks, 1);
    EXPECT_EQ(GetFocus(), Hwnd(link));
    PressKey(Hwnd(link), VK_RETURN, Hwnd(form));
    EXPECT_EQ(linkClicks, 2);
}

// The key table's columns in a table that it fills.
class GridForm : public toolkit::Form {
public:
    GridForm() {
        SuspendLayout();
        table.SetDock(toolkit::DockStyle::Fill);
        table.ColumnStyles() = {{SizeType::Percent, 100}};
        table.RowStyles() = {{SizeType::Percent, 100}};
        table.Add(grid, 0, 0);
        grid.SetDock(toolkit::DockStyle::Fill);
        grid.Model().AddColumns({{u"Key", u"Key", 100, toolkit::ColumnAutoSize::Fill},
                                 {u"Expiry", u"Expiration", 125},
                                 {u"Size", u"Size", 65, toolkit::ColumnAutoSize::AllCells},
                                 {u"Obj", u"Obj", 125, toolkit::ColumnAutoSize::None, 6, false}});
        SetAutoScaleDimensions({8, 20});
        SetAutoScaleMode(toolkit::AutoScaleMode::Font);
        SetClientSize({700, 400});
        Add(table);
        ResumeLayout(false);
    }

    toolkit::TableLayoutPanel table;
    toolkit::DataGrid grid;
};

std::wstring ItemText(HWND list, int row, int column) {
    wchar_t text[128] = L"";
    ListView_GetItemText(list, row, column, text, 128);
    return text;
}

POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

TEST_F(ToolkitWindows, TheGridIsAVirtualListViewThatReadsTheModel) {
    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService(culture);
    GridForm form;
    form.Show();
    const HWND list = Hwnd(form.grid);
    const HWND header = ListView_GetHeader(list);
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA);
    EXPECT_EQ(Header_GetItemCount(header), 3);  // Obj has no column
    EXPECT_EQ(form.grid.HeaderBar().Handle(), header);

    form.grid.Model().AddRow({u"b", {}, u"10.00 KB"});
    form.grid.Model().AddRow({u"a", {}, u"2.00 B"});
    form.grid.Model().AddRow({u"c", {}, u"512.00 B"});
    // A burst of rows reaches the list a moment later, all at once.
    EXPECT_EQ(PumpUntilCounted(list, 3), 3);
    EXPECT_EQ(ItemText(list, 0, 0), L"b");
    EXPECT_EQ(ItemText(list, 1, 2), L"2.00 B");
    // The first row's first cell became current on the first append.
    EXPECT_EQ(ListView_GetItemState(list, 0, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));

    // Key fills what the fixed Expiration and the fitted Size leave.
    RECT client;
    GetClientRect(list, &client);
    const int key = ListView_GetColumnWidth(list, 0);
    const int expiry = ListView_GetColumnWidth(list, 1);
    const int size = ListView_GetColumnWidth(list, 2);
    const float scale = toolkit::CurrentBackend().FontAverageCharSize().Width / 8;
    EXPECT_EQ(expiry, static_cast<int>(125 * scale + 0.5f));
    EXPECT_GT(size, ListView_GetStringWidth(list, L"10.00 KB"));
    EXPECT_EQ(key + expiry + size, client.right);

    // A click on the Size header sorts by it as text; the arrow shows the direction.
    RECT sizeHeader;
    Header_GetItemRect(header, 2, &sizeHeader);
    const POINT at = CentreOf(sizeHeader);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(form.grid.Model().SortDirection(), toolkit::SortOrder::Ascending);
    EXPECT_EQ(ItemText(list, 0, 0), L"b");
    EXPECT_EQ(ItemText(list, 1, 0), L"a");
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, 2, &item);
    EXPECT_TRUE(item.fmt & HDF_SORTUP);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(ItemText(list, 0, 0), L"c");
    Header_GetItem(header, 2, &item);
    EXPECT_TRUE(item.fmt & HDF_SORTDOWN);

    // A click on a cell selects that cell in the model.
    RECT cell;
    ListView_GetSubItemRect(list, 1, 2, LVIR_BOUNDS, &cell);
    const POINT inCell = CentreOf(cell);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inCell.x, inCell.y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(inCell.x, inCell.y));
    EXPECT_EQ(form.grid.Model().SelectedCells(), (std::vector<toolkit::CellRef>{{1, 2}}));
    EXPECT_EQ(GetFocus(), list);
    PressKey(list, VK_DOWN, Hwnd(form));
    EXPECT_EQ(form.grid.Model().CurrentCell(), (toolkit::CellRef{2, 2}));

    form.grid.Model().ClearRows();
    EXPECT_EQ(ListView_GetItemCount(list), 0);
}

TEST_F(ToolkitWindows, AnyOtherChangeOfTheGridShowsTheRowsAppendedBeforeIt) {
    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService(culture);
    GridForm form;
    form.Show();
    const HWND list = Hwnd(form.grid);
    for (const char16_t* key : {u"a", u"b", u"c", u"d"}) form.grid.Model().AddRow({key, {}, u"1.00 B"});
    form.grid.Model().MoveCurrentCell(3, 0, false);  // no message runs in between
    EXPECT_EQ(ListView_GetItemCount(list), 4);
    EXPECT_EQ(ListView_GetItemState(list, 3, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));
    form.grid.Model().AddRow({u"e", {}, u"1.00 B"});
    form.grid.Model().ClearRows();
    EXPECT_EQ(PumpUntilCounted(list, 5, 300), 0);  // the cleared rows do not come back
}

// The colour the list paints at the right end of a cell, where no text reaches.
COLORREF CellBackground(HWND list, int row, int column) {
    RECT client;
    GetClientRect(list, &client);
    const HDC screen = GetDC(list);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    // The first column's bounds are the whole row's; its label is the cell.
    RECT cell;
    ListView_GetSubItemRect(list, row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell);
    const COLORREF colour = GetPixel(memory, cell.right - 3, (cell.top + cell.bottom) / 2);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(list, screen);
    return colour;
}

// As the grid it stands for, the list shows its selected cells in the
// selection's colours whether it has the focus or not: after a listing the
// user sees which key "Load" takes while the focus is elsewhere.
TEST_F(ToolkitWindows, SelectedCellsShowInTheSelectionColoursWithOrWithoutTheFocus) {
    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService(culture);
    GridForm form;
    form.Show();
    const HWND list = Hwnd(form.grid);
    form.grid.Model().AddRow({u"a", {}, u"1.00 B"});
    form.grid.Model().AddRow({u"b", {}, u"2.00 B"});
    ASSERT_EQ(PumpUntilCounted(list, 2), 2);
    ASSERT_EQ(form.grid.Model().SelectedCells(), (std::vector<toolkit::CellRef>{{0, 0}}));
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        SetFocus(focused ? list : nullptr);
        Pump();
        ASSERT_EQ(GetFocus() == list, focused);
        EXPECT_EQ(CellBackground(list, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(CellBackground(list, 0, 1), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(CellBackground(list, 1, 0), GetSysColor(COLOR_WINDOW));
        // Selected elsewhere, the colours follow.
        form.grid.Model().ClickCell({1, 2}, Keys::None);
        Pump();
        EXPECT_EQ(CellBackground(list, 1, 2), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(CellBackground(list, 0, 0), GetSysColor(COLOR_WINDOW));
        form.grid.Model().ClickCell({0, 0}, Keys::None);
    }
}

// The Size column fits the widest of its cells and its header: cells are
// measured in batches, as the rows appended reach the list, and a sort in
// between does not make a row's measure go to another row.
TEST_F(ToolkitWindows, TheSizeColumnFitsTheRowsAppendedSinceAndForgetsThemWhenCleared) {
    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService(culture);
    GridForm form;
    form.Show();
    const HWND list = Hwnd(form.grid);
    toolkit::GridModel& model = form.grid.Model();
    const auto sizeWidth = [&] { return ListView_GetColumnWidth(list, 2); };
    model.AddRow({u"a", {}, u"1.00 B"});
    model.AddRow({u"b", {}, u"2.00 B"});
    ASSERT_EQ(PumpUntilCounted(list, 2), 2);
    const int narrow = sizeWidth();
    EXPECT_GT(narrow, ListView_GetStringWidth(list, L"Size"));

    // Appended and sorted before the list heard of it: it lands first.
    model.AddRow({u"0", {}, u"1023.00 KB"});
    model.Sort(0, toolkit::SortOrder::Ascending);
    EXPECT_EQ(ItemText(list, 0, 2), L"1023.00 KB");
    const int wide = sizeWidth();
    EXPECT_GT(wide, ListView_GetStringWidth(list, L"1023.00 KB"));
    EXPECT_GT(wide, narrow);

    // Cleared, even with a wide row appended that the list has not counted yet.
    model.AddRow({u"1", {}, u"1022.00 KB"});
    model.ClearRows();
    model.AddRow({u"c", {}, u"3.00 B"});
    ASSERT_EQ(PumpUntilCounted(list, 1), 1);
    EXPECT_EQ(sizeWidth(), narrow);
}

// Servers allow expiry times far past the system's calendar: such a cell
// shows the instant in ISO 8601 form, and the list keeps painting.
TEST_F(ToolkitWindows, ExpiryTimesPastTheSystemsCalendarShowInIsoForm) {
    GridForm form;  // the system's culture, the one whose calendar ends
    form.Show();
    const HWND list = Hwnd(form.grid);
    using std::chrono::milliseconds;
    form.grid.Model().AddRow({u"latest", toolkit::UtcInstant(milliseconds(INT64_MAX)), u"1.00 B"});
    form.grid.Model().AddRow({u"seconds-as-ms", toolkit::UtcInstant(milliseconds(1767225600000LL * 1000)), u"1.00 B"});
    form.grid.Model().AddRow({u"last-in-9999", toolkit::UtcInstant(milliseconds(253402300799999LL)), u"1.00 B"});
    ASSERT_EQ(PumpUntilCounted(list, 3), 3);
    EXPECT_EQ(ItemText(list, 0, 1), L"+292278994-08-17T07:12:55.807Z");
    EXPECT_EQ(ItemText(list, 1, 1), L"+57971-02-25T00:00:00.000Z");
    const std::wstring shown = ItemText(list, 2, 1);
    EXPECT_NE(shown.find(L"9999"), std::wstring::npos) << "the culture's own form";
    EXPECT_EQ(shown.find(L'T'), std::wstring::npos);
    UpdateWindow(list);
    EXPECT_TRUE(IsWindow(list));
}

TEST_F(ToolkitWindows, TheDispatcherRunsPostedWorkOnTheUiThread) {
    SampleForm form;  // the first form attaches the dispatcher to this thread
    form.Show();
    std::thread::id ranOn;
    bool ran = false;
    std::thread client([&] {
        toolkit::UiExecutor()([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    client.join();
    EXPECT_FALSE(ran);
    for (int i = 0; i < 100 && !ran; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Pump();
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ToolkitWindows, AModalFormDisablesTheActiveWindowAndGivesItBackActivation) {
    SampleForm owner;
    owner.Show();
    SetActiveWindow(Hwnd(owner));
    ASSERT_EQ(GetActiveWindow(), Hwnd(owner));

    toolkit::Form dialog;
    toolkit::LinkLabel link;
    link.SetText(u"link");
    dialog.Add(link);
    bool checked = false;
    toolkit::UiDispatcher().Post([&] {
        checked = true;
        EXPECT_FALSE(IsWindowEnabled(Hwnd(owner)));
        EXPECT_EQ(GetActiveWindow(), Hwnd(dialog));
        EXPECT_EQ(GetWindow(Hwnd(dialog), GW_OWNER), Hwnd(owner));
        EXPECT_EQ(GetFocus(), Hwnd(link));
        PostMessageW(Hwnd(dialog), WM_CLOSE, 0, 0);  // the close button
    });
    dialog.ShowDialog();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(IsWindowEnabled(Hwnd(owner)));
    EXPECT_EQ(GetActiveWindow(), Hwnd(owner));
    EXPECT_FALSE(dialog.IsHandleCreated());
}

TEST_F(ToolkitWindows, AFormTakenInAsAChildFollowsItsHostsSizeAndVisibility) {
    SampleForm host;
    host.Show();
    SampleForm panel;
    panel.Show();
    // What the editor does to a docked dialog.
    SetWindowLongPtrW(Hwnd(panel), GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    SetParent(Hwnd(panel), Hwnd(host));
    MoveWindow(Hwnd(panel), 0, 0, 300, 200, TRUE);
    EXPECT_EQ(panel.Bounds().Size(), (toolkit::Size{300, 200}));
    EXPECT_EQ(panel.table.Bounds().Size(), (toolkit::Size{300, 200}));
    panel.SetClientSize({900, 900});
    EXPECT_EQ(panel.Bounds().Size(), (toolkit::Size{300, 200}));

    ShowWindow(Hwnd(panel), SW_HIDE);
    EXPECT_FALSE(panel.Visible());
    ShowWindow(Hwnd(panel), SW_SHOW);
    EXPECT_TRUE(panel.Visible());
    ShowWindow(Hwnd(host), SW_HIDE);  // the host's state is not the panel's own
    EXPECT_TRUE(panel.Visible());
}

TEST_F(ToolkitWindows, AGroupBoxAnchoredToEveryEdgeFollowsTheFormsResizing) {
    toolkit::Form form;
    toolkit::GroupBox group;
    toolkit::TableLayoutPanel inner;
    form.SuspendLayout();
    group.SetBounds({12, 12, 776, 426});
    group.SetAnchor(toolkit::Anchors::All);
    group.SetText(u"Notepad++ Corvane");
    group.SetTabStop(false);
    inner.SetBounds({12, 26, 764, 394});
    group.Add(inner);
    form.SetClientSize({800, 450});
    form.Add(group);
    form.ResumeLayout(false);
    form.Show();

    RECT frame;
    GetWindowRect(Hwnd(form), &frame);
    SetWindowPos(Hwnd(form), nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 50,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(form.Bounds().Size(), (toolkit::Size{900, 500}));
    EXPECT_EQ(WindowRectInParent(Hwnd(group)), (toolkit::Rect{12, 12, 876, 476}));
    EXPECT_EQ(WindowRectInParent(Hwnd(inner)), (toolkit::Rect{12, 26, 764, 394}));
    wchar_t caption[64];
    GetWindowTextW(Hwnd(group), caption, 64);
    EXPECT_STREQ(caption, L"Notepad++ Corvane");
}

}  // namespace
