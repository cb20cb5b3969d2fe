// The key grid: a virtual (owner-data) list view in report mode that reads
// the GridModel. The model keeps the selection, by cell; the view paints it
// and hands clicks, keys and header clicks to the model.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "toolkit/GridColumnSizing.h"
#include "win32/HwndPeers.h"
#include "win32/NativeWindow.h"
#include "win32/UiFont.h"

namespace win32 {
namespace {

// Room around a cell's text, and for the sort arrow beside a header's text.
constexpr int kCellPadding = 12;
constexpr int kSortArrowRoom = 18;
constexpr UINT_PTR kShowAppendedTimer = 1;
constexpr UINT kShowAppendedMs = 50;

// Measures texts in one font on a memory device context kept for the life of
// the grid's window: a call per text, and no message to the list view.
class TextMeter {
public:
    explicit TextMeter(HFONT font) : dc_(CreateCompatibleDC(nullptr)), previous_(SelectObject(dc_, font)) {}
    ~TextMeter() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    TextMeter(const TextMeter&) = delete;
    TextMeter& operator=(const TextMeter&) = delete;

    int Width(const std::u16string& text) const {
        SIZE size{};
        GetTextExtentPoint32W(dc_, Wide(text), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

class GridWindow : public WindowPeer<toolkit::GridPeer> {
public:
    GridWindow(toolkit::DataGrid& grid, HWND parent, const UiFont& font)
        : WindowPeer(grid), grid_(grid), meter_(font.Handle()) {
        const DWORD style = WS_CHILD | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS |
                            (grid.Visible() ? WS_VISIBLE : 0);
        Create(grid, WC_LISTVIEWW, style, 0, parent, font, false);
        ListView_SetExtendedListViewStyle(Hwnd(), LVS_EX_DOUBLEBUFFER | LVS_EX_GRIDLINES);
        RebuildColumns();
        Refill();
    }

    void ModelChanged(toolkit::GridChange change) override {
        if (change != toolkit::GridChange::Appended) ShowAppended();
        switch (change) {
            case toolkit::GridChange::Columns:
                RebuildColumns();
                ForgetWidths();
                Refill();
                break;
            case toolkit::GridChange::Rows:
                Refill();
                break;
            case toolkit::GridChange::Appended:
                ShowAppendedSoon();
                break;
            case toolkit::GridChange::Selection:
                ShowSelection();
                break;
            case toolkit::GridChange::Sort:
                ShowSortArrow();
                ResizeColumns();
                break;
        }
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                SetFocus(Hwnd());
                ClickAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, wParam);
                return 0;
            case WM_RBUTTONDOWN:
                SetFocus(Hwnd());
                return 0;
            case WM_KEYDOWN: {
                bool suppress = false;
                if (control_.ProcessKeyDown(KeyDataOf(wParam), suppress)) {
                    suppressCharacter_ = suppress;
                    return 0;
                }
                suppressCharacter_ = suppress;
                if (Navigate(wParam)) return 0;
                break;
            }
            case WM_CHAR: {
                LRESULT result = 0;
                HandleCommonMessage(control_, suppressCharacter_, message, wParam, lParam, result);
                return 0;  // no search by typing: the model owns the selection
            }
            case WM_SIZE: {
                const LRESULT result = Default(message, wParam, lParam);
                ResizeColumns();
                return result;
            }
            case WM_TIMER:
                if (wParam != kShowAppendedTimer) break;
                ShowAppended();
                return 0;
            default:
                break;
        }
        return WindowPeer::WindowProc(message, wParam, lParam);
    }

    bool OnReflected(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
        if (message != WM_NOTIFY) return false;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        switch (header->code) {
            case LVN_GETDISPINFOW:
                ShowCellText(reinterpret_cast<NMLVDISPINFOW*>(lParam)->item);
                result = 0;
                return true;
            case LVN_COLUMNCLICK: {
                const auto& click = *reinterpret_cast<const NMLISTVIEW*>(lParam);
                if (click.iSubItem >= 0 && static_cast<std::size_t>(click.iSubItem) < shown_.size()) {
                    Model().ClickHeader(shown_[static_cast<std::size_t>(click.iSubItem)]);
                }
                result = 0;
                return true;
            }
            case LVN_ODFINDITEMW:
                result = -1;
                return true;
            case NM_CUSTOMDRAW:
                result = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
                return true;
            default:
                return false;
        }
    }

private:
    toolkit::GridModel& Model() { return grid_.Model(); }

    std::u16string CellText(int row, int listColumn) {
        if (row < 0 || static_cast<std::size_t>(row) >= Model().RowCount()) return {};
        if (listColumn < 0 || static_cast<std::size_t>(listColumn) >= shown_.size()) return {};
        return Model().DisplayText(static_cast<std::size_t>(row), shown_[static_cast<std::size_t>(listColumn)]);
    }

    // The list view asks for the texts it paints. The cell shows empty should
    // its text fail to be made; the failure itself goes to the window's guard.
    void ShowCellText(LVITEMW& item) {
        if (!(item.mask & LVIF_TEXT) || item.cchTextMax <= 0 || item.pszText == nullptr) return;
        item.pszText[0] = L'\0';
        const std::u16string text = CellText(item.iItem, item.iSubItem);
        const auto length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
        std::copy_n(text.data(), length, reinterpret_cast<char16_t*>(item.pszText));
        item.pszText[length] = L'\0';
    }

    // The visible columns, in order, as list view columns.
    void RebuildColumns() {
        while (ListView_DeleteColumn(Hwnd(), 0)) {
        }
        shown_.clear();
        const auto& columns = Model().Columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].Visible) continue;
            std::u16string header = columns[i].HeaderText;
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.fmt = LVCFMT_LEFT;
            column.cx = columns[i].Width;
            column.pszText = const_cast<wchar_t*>(Wide(header));
            ListView_InsertColumn(Hwnd(), static_cast<int>(shown_.size()), &column);
            shown_.push_back(i);
        }
        ShowSortArrow();
    }

    // Rows of a listing arrive one by one; the list learns their number at
    // most every kShowAppendedMs, since each change of it lays out and
    // repaints the list and its scroll bar. Every other change shows them first.
    void ShowAppendedSoon() {
        if (appendedPending_) return;
        appendedPending_ = true;
        SetTimer(Hwnd(), kShowAppendedTimer, kShowAppendedMs, nullptr);
    }

    void ShowAppended() {
        if (!appendedPending_) return;
        appendedPending_ = false;
        KillTimer(Hwnd(), kShowAppendedTimer);
        MeasureNewRows();
        ListView_SetItemCountEx(Hwnd(), static_cast<int>(Model().RowCount()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        ResizeColumns();
    }

    void Refill() {
        MeasureNewRows();
        ListView_SetItemCountEx(Hwnd(), static_cast<int>(Model().RowCount()), LVSICF_NOSCROLL);
        InvalidateRect(Hwnd(), nullptr, FALSE);
        ResizeColumns();
        ShowSelection();
    }

    void ForgetWidths() {
        widest_.assign(Model().ColumnCount(), 0);
        measuredRows_ = 0;
    }

    // Columns sized to their cells learn the width of each row's text once,
    // for the rows appended since the last time: at most as often as the
    // appended rows are shown. Rows are taken in the order appended, which a
    // sort in between does not change.
    void MeasureNewRows() {
        // Rows are only ever appended, reordered or all removed: fewer rows
        // than were measured means they were removed.
        if (Model().RowCount() < measuredRows_) ForgetWidths();
        const auto& columns = Model().Columns();
        widest_.resize(columns.size(), 0);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].AutoSizeMode != toolkit::ColumnAutoSize::AllCells) continue;
            for (std::size_t row = measuredRows_; row < Model().RowCount(); ++row) {
                widest_[c] = std::max(widest_[c], meter_.Width(Model().AppendedRowText(row, c)) + kCellPadding);
            }
        }
        measuredRows_ = Model().RowCount();
    }

    void ResizeColumns() {
        const auto& columns = Model().Columns();
        std::vector<int> content(columns.size(), 0);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].AutoSizeMode != toolkit::ColumnAutoSize::AllCells) continue;
            const int arrow = Model().SortedColumn() == c ? kSortArrowRoom : 0;
            content[c] = std::max(widest_[c], meter_.Width(columns[c].HeaderText) + kCellPadding + arrow);
        }
        RECT client{};
        GetClientRect(Hwnd(), &client);
        const std::vector<int> widths = toolkit::SizeGridColumns(columns, client.right, content);
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            const int width = widths[shown_[i]];
            if (ListView_GetColumnWidth(Hwnd(), static_cast<int>(i)) != width) {
                ListView_SetColumnWidth(Hwnd(), static_cast<int>(i), width);
            }
        }
    }

    void ShowSortArrow() {
        const HWND header = ListView_GetHeader(Hwnd());
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            Header_GetItem(header, static_cast<int>(i), &item);
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            if (Model().SortedColumn() == shown_[i]) {
                item.fmt |= Model().SortDirection() == toolkit::SortOrder::Ascending ? HDF_SORTUP : HDF_SORTDOWN;
            }
            Header_SetItem(header, static_cast<int>(i), &item);
        }
    }

    // The list view's focus mark follows the current cell's row, and its rows
    // count as selected where a cell of theirs is, for whoever reads the list
    // (the painting is the model's, cell by cell).
    void ShowSelection() {
        ListView_SetItemState(Hwnd(), -1, 0, LVIS_FOCUSED | LVIS_SELECTED);
        for (const toolkit::CellRef& cell : Model().SelectedCells()) {
            ListView_SetItemState(Hwnd(), static_cast<int>(cell.Row), LVIS_SELECTED, LVIS_SELECTED);
        }
        if (const auto current = Model().CurrentCell()) {
            const int row = static_cast<int>(current->Row);
            ListView_SetItemState(Hwnd(), row, LVIS_FOCUSED, LVIS_FOCUSED);
            ListView_EnsureVisible(Hwnd(), row, FALSE);
        }
        InvalidateRect(Hwnd(), nullptr, FALSE);
    }

    void ClickAt(POINT at, WPARAM mouseKeys) {
        LVHITTESTINFO hit{};
        hit.pt = at;
        if (ListView_SubItemHitTest(Hwnd(), &hit) < 0 || hit.iItem < 0) return;
        if (hit.iSubItem < 0 || static_cast<std::size_t>(hit.iSubItem) >= shown_.size()) return;
        toolkit::Keys modifiers = toolkit::Keys::None;
        if (mouseKeys & MK_CONTROL) modifiers = modifiers | toolkit::Keys::Control;
        if (mouseKeys & MK_SHIFT) modifiers = modifiers | toolkit::Keys::Shift;
        Model().ClickCell({static_cast<std::size_t>(hit.iItem), shown_[static_cast<std::size_t>(hit.iSubItem)]},
                          modifiers);
    }

    bool Navigate(WPARAM key) {
        const bool extend = GetKeyState(VK_SHIFT) < 0;
        constexpr int kFar = 1 << 30;
        const int page = std::max(1, ListView_GetCountPerPage(Hwnd()));
        switch (key) {
            case VK_UP:
                Model().MoveCurrentCell(-1, 0, extend);
                return true;
            case VK_DOWN:
                Model().MoveCurrentCell(1, 0, extend);
                return true;
            case VK_LEFT:
                Model().MoveCurrentCell(0, -1, extend);
                return true;
            case VK_RIGHT:
                Model().MoveCurrentCell(0, 1, extend);
                return true;
            case VK_PRIOR:
                Model().MoveCurrentCell(-page, 0, extend);
                return true;
            case VK_NEXT:
                Model().MoveCurrentCell(page, 0, extend);
                return true;
            case VK_HOME:
                Model().MoveCurrentCell(-kFar, 0, extend);
                return true;
            case VK_END:
                Model().MoveCurrentCell(kFar, 0, extend);
                return true;
            default:
                return false;
        }
    }

    // Selected cells in the selection colours, not the list view's whole rows,
    // with the focus or without it, as a grid shows its selection: the user
    // sees which key "Load" takes while working elsewhere. The whole cell is
    // filled, not only what the text covers.
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw) {
        switch (draw.nmcd.dwDrawStage) {
            case CDDS_PREPAINT:
                return CDRF_NOTIFYITEMDRAW;
            case CDDS_ITEMPREPAINT:
                draw.nmcd.uItemState &= ~CDIS_SELECTED;
                return CDRF_NOTIFYSUBITEMDRAW;
            case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
                draw.nmcd.uItemState &= ~CDIS_SELECTED;
                const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
                const auto listColumn = static_cast<std::size_t>(draw.iSubItem);
                const bool selected = row < Model().RowCount() && listColumn < shown_.size() &&
                                      Model().IsSelected({row, shown_[listColumn]});
                draw.clrText = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
                draw.clrTextBk = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
                RECT cell{};
                // The first column's bounds are the whole row's; its label is the cell.
                if (selected && ListView_GetSubItemRect(Hwnd(), static_cast<int>(row), draw.iSubItem,
                                                        draw.iSubItem == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell)) {
                    FillRect(draw.nmcd.hdc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
                }
                return CDRF_NEWFONT;
            }
            default:
                return CDRF_DODEFAULT;
        }
    }

    toolkit::DataGrid& grid_;
    std::vector<std::size_t> shown_;  // model column of each list view column
    TextMeter meter_;                 // in the list view's font
    std::vector<int> widest_;         // widest cell so far, by model column
    std::size_t measuredRows_ = 0;    // rows appended whose texts widest_ holds
    bool appendedPending_ = false;    // rows appended that the list does not count yet
};

}  // namespace

std::unique_ptr<toolkit::GridPeer> CreateGridWindow(toolkit::DataGrid& grid, HWND parent, const UiFont& font) {
    return std::make_unique<GridWindow>(grid, parent, font);
}

}  // namespace win32
