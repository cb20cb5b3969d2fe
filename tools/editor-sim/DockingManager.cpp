#include "DockingManager.h"

#include <commctrl.h>

#include <algorithm>

#include "SimText.h"
#include "host/NppMessages.h"

namespace sim {
namespace {

constexpr wchar_t kPaneClass[] = L"CorvaneSimDockPane";
constexpr wchar_t kFloatClass[] = L"CorvaneSimFloating";
constexpr UINT kFloatButton = 1;
constexpr UINT kCloseButton = 2;

std::wstring Hex(unsigned long long value) {
    wchar_t text[32];
    swprintf(text, 32, L"0x%llx", value);
    return text;
}

// The window's own shown state, whatever its parents'.
bool Shown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

std::wstring Flags(HWND window) {
    std::wstring flags;
    if (!IsWindowEnabled(window)) flags += L" disabled";
    if (!Shown(window)) flags += L" hidden";
    if (GetFocus() == window) flags += L" (focus)";
    return flags;
}

std::wstring DescribeList(HWND list) {
    const HWND header = ListView_GetHeader(list);
    const int columns = Header_GetItemCount(header);
    std::wstring text = L"    list columns";
    for (int c = 0; c < columns; ++c) {
        wchar_t name[128] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_FORMAT;
        item.pszText = name;
        item.cchTextMax = 128;
        Header_GetItem(header, c, &item);
        text += std::wstring(c == 0 ? L" " : L", ") + L"\"" + name + L"\" " +
                std::to_wstring(ListView_GetColumnWidth(list, c));
        if (item.fmt & HDF_SORTUP) text += L" ascending";
        if (item.fmt & HDF_SORTDOWN) text += L" descending";
    }
    const int rows = ListView_GetItemCount(list);
    text += L"; " + std::to_wstring(rows) + L" rows" + Flags(list) + L"\n";
    for (int r = 0; r < rows && r < 50; ++r) {
        text += L"      row " + std::to_wstring(r);
        for (int c = 0; c < columns; ++c) {
            wchar_t cell[256] = {};
            ListView_GetItemText(list, r, c, cell, 256);
            text += std::wstring(c == 0 ? L" \"" : L" | \"") + cell + L"\"";
        }
        const UINT state = ListView_GetItemState(list, r, LVIS_FOCUSED | LVIS_SELECTED);
        if (state & LVIS_FOCUSED) text += L" current";
        if (state & LVIS_SELECTED) text += L" selected";
        text += L"\n";
    }
    return text;
}

}  // namespace

DockingManager::DockingManager(HINSTANCE instance, HWND mainWindow, std::function<void(const std::wstring&)> log)
    : instance_(instance), main_(mainWindow), log_(std::move(log)) {
    WNDCLASSW pane{};
    pane.lpfnWndProc = &DockingManager::PaneProcedure;
    pane.hInstance = instance;
    pane.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    pane.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    pane.lpszClassName = kPaneClass;
    RegisterClassW(&pane);
    WNDCLASSW floating = pane;
    floating.lpfnWndProc = &DockingManager::FloatProcedure;
    floating.lpszClassName = kFloatClass;
    RegisterClassW(&floating);

    pane_ = CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, main_, nullptr, instance,
                            nullptr);
    SetWindowLongPtrW(pane_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    floatButton_ = CreateWindowExW(0, L"BUTTON", L"Float", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 2, 44, 20, pane_,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kFloatButton)), instance, nullptr);
    closeButton_ = CreateWindowExW(0, L"BUTTON", L"X", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 2, 20, 20, pane_,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kCloseButton)), instance, nullptr);
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(floatButton_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(closeButton_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

DockingManager::Dialog* DockingManager::Find(HWND client) {
    for (Dialog& dialog : dialogs_) {
        if (dialog.client == client) return &dialog;
    }
    return nullptr;
}

DockingManager::Dialog* DockingManager::Docked() {
    for (Dialog& dialog : dialogs_) {
        if (!dialog.floating && Shown(dialog.client)) return &dialog;
    }
    return nullptr;
}

bool DockingManager::IsDocked(HWND window) const {
    for (const Dialog& dialog : dialogs_) {
        if (window == dialog.client || IsChild(dialog.client, window)) return true;
    }
    return false;
}

void DockingManager::Register(const host::TbData& record) {
    const auto client = static_cast<HWND>(record.hClient);
    const bool visible = IsWindowVisible(client) != FALSE;
    log_(L"dock register \"" + std::wstring(reinterpret_cast<const wchar_t*>(record.pszName)) + L"\" module \"" +
         std::wstring(reinterpret_cast<const wchar_t*>(record.pszModuleName)) + L"\" id " +
         std::to_wstring(record.dlgID) + L" mask " + Hex(record.uMask) + (visible ? L" shown" : L" hidden"));
    if (Find(client) == nullptr) {
        dialogs_.push_back({record, std::wstring(reinterpret_cast<const wchar_t*>(record.pszModuleName)), client});
    }
    // A plain child from now on, hidden until the pane shows it.
    SetWindowLongPtrW(client, GWL_STYLE, WS_CHILD);
    SetParent(client, pane_);
    if (visible) {
        Show(client);
    } else {
        RelayoutMain();
    }
}

std::vector<SavedPanel> DockingManager::States() const {
    std::vector<SavedPanel> states;
    for (const Dialog& dialog : dialogs_) states.push_back({dialog.module, dialog.record.dlgID, Shown(dialog.client)});
    return states;
}

void DockingManager::Show(HWND client) {
    Dialog* dialog = Find(client);
    if (dialog == nullptr) return;
    ShowWindow(client, SW_SHOW);
    if (dialog->floating) {
        ShowWindow(dialog->floatWindow, SW_SHOW);
    } else {
        SetWindowTextW(pane_, reinterpret_cast<const wchar_t*>(dialog->record.pszName));
    }
    RelayoutMain();
}

void DockingManager::Hide(HWND client) {
    Dialog* dialog = Find(client);
    if (dialog == nullptr) return;
    ShowWindow(client, SW_HIDE);
    if (dialog->floating) ShowWindow(dialog->floatWindow, SW_HIDE);
    RelayoutMain();
}

void DockingManager::Notify(Dialog& dialog, unsigned code) {
    NMHDR header{};
    header.hwndFrom = main_;
    header.idFrom = 0;
    header.code = (kRightContainer << 16) | code;
    log_(L"dock notify " + std::to_wstring(code) + L" code " + Hex(header.code));
    SendMessageW(dialog.client, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

void DockingManager::Close(HWND client) {
    Dialog* dialog = Find(client);
    if (dialog == nullptr) return;
    SetWindowLongPtrW(client, DWLP_MSGRESULT, 0);
    Notify(*dialog, host::DMN_CLOSE);
    const LONG_PTR answer = GetWindowLongPtrW(client, DWLP_MSGRESULT);
    if (answer != 0) {
        log_(L"dock close refused");
        return;
    }
    Hide(client);
}

void DockingManager::PressClose() {
    const HWND client = FirstClient();
    Dialog* dialog = Find(client);
    if (dialog == nullptr) return;
    if (dialog->floating) {
        SendMessageW(dialog->floatWindow, WM_CLOSE, 0, 0);
    } else {
        SendMessageW(closeButton_, BM_CLICK, 0, 0);
    }
}

void DockingManager::PressFloat() {
    const HWND client = FirstClient();
    Dialog* dialog = Find(client);
    if (dialog == nullptr) return;
    if (dialog->floating) {
        ToggleFloat(client);
    } else {
        SendMessageW(floatButton_, BM_CLICK, 0, 0);
    }
}

void DockingManager::ToggleFloat(HWND client) {
    Dialog* dialog = Find(client);
    if (dialog == nullptr) return;
    if (!dialog->floating) {
        RECT main;
        GetWindowRect(main_, &main);
        dialog->floatWindow =
            CreateWindowExW(WS_EX_TOOLWINDOW, kFloatClass, reinterpret_cast<const wchar_t*>(dialog->record.pszName),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, main.right - 480,
                            main.top + 120, 440, 520, main_, nullptr, instance_, nullptr);
        SetWindowLongPtrW(dialog->floatWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        dialog->floating = true;
        SetParent(client, dialog->floatWindow);
        Notify(*dialog, host::DMN_FLOAT);
        ShowWindow(dialog->floatWindow, Shown(client) ? SW_SHOW : SW_HIDE);
        RECT area;
        GetClientRect(dialog->floatWindow, &area);
        MoveWindow(client, 0, 0, area.right, area.bottom, TRUE);
    } else {
        dialog->floating = false;
        SetParent(client, pane_);
        DestroyWindow(dialog->floatWindow);
        dialog->floatWindow = nullptr;
        Notify(*dialog, host::DMN_DOCK);
    }
    RelayoutMain();
}

void DockingManager::RelayoutMain() {
    RECT client;
    GetClientRect(main_, &client);
    SendMessageW(main_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

int DockingManager::Layout(const RECT& client) {
    Dialog* docked = Docked();
    if (docked == nullptr) {
        ShowWindow(pane_, SW_HIDE);
        return 0;
    }
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int paneWidth = std::max(320, width * 2 / 5);
    MoveWindow(pane_, width - paneWidth, 0, paneWidth, height, TRUE);
    MoveWindow(closeButton_, paneWidth - 24, 2, 20, 20, TRUE);
    MoveWindow(floatButton_, paneWidth - 72, 2, 44, 20, TRUE);
    MoveWindow(docked->client, 0, kCaptionHeight, paneWidth, height - kCaptionHeight, TRUE);
    ShowWindow(pane_, SW_SHOW);
    InvalidateRect(pane_, nullptr, TRUE);
    return paneWidth;
}

void DockingManager::PaintCaption() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(pane_, &paint);
    RECT bar;
    GetClientRect(pane_, &bar);
    bar.bottom = kCaptionHeight;
    FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT text = bar;
    text.left += 6;
    const std::wstring caption = TextOf(pane_);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, previous);
    EndPaint(pane_, &paint);
}

LRESULT CALLBACK DockingManager::PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<DockingManager*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        if (message == WM_PAINT) {
            self->PaintCaption();
            return 0;
        }
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            if (Dialog* docked = self->Docked()) {
                const HWND client = docked->client;
                if (LOWORD(wParam) == kCloseButton) self->Close(client);
                if (LOWORD(wParam) == kFloatButton) self->ToggleFloat(client);
            }
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK DockingManager::FloatProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<DockingManager*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        for (Dialog& dialog : self->dialogs_) {
            if (dialog.floatWindow != window) continue;
            if (message == WM_SIZE) {
                MoveWindow(dialog.client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
                return 0;
            }
            if (message == WM_CLOSE) {
                self->Close(dialog.client);
                return 0;
            }
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring DockingManager::Describe(const std::function<bool(int)>& entryChecked) const {
    if (dialogs_.empty()) return L"  no docked dialog\n";
    std::wstring text;
    for (const Dialog& dialog : dialogs_) {
        // A registration the plug-in left behind when it destroyed the dialog's window.
        if (!IsWindow(dialog.client)) {
            text += L"  panel \"" + std::wstring(reinterpret_cast<const wchar_t*>(dialog.record.pszName)) +
                    L"\" window destroyed\n";
            continue;
        }
        const bool shown = Shown(dialog.client);
        text +=
            L"  panel \"" + std::wstring(reinterpret_cast<const wchar_t*>(dialog.record.pszName)) + L"\" " +
            (dialog.floating ? L"floating" : L"docked right") + (shown ? L", shown" : L", hidden") + L"; menu entry " +
            std::to_wstring(dialog.record.dlgID) + (entryChecked(dialog.record.dlgID) ? L" checked" : L" unchecked") +
            ((GetWindowLongPtrW(dialog.client, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) ? L"; control parent" : L"") + L"\n";
        std::vector<HWND> children;
        EnumChildWindows(
            dialog.client,
            [](HWND child, LPARAM context) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
            const std::wstring kind = ClassOf(child);
            if (kind == L"Button") text += L"    button \"" + TextOf(child) + L"\"" + Flags(child) + L"\n";
            if (kind == L"Edit") text += L"    edit \"" + TextOf(child) + L"\"" + Flags(child) + L"\n";
            if (kind == L"Static") text += L"    label \"" + TextOf(child) + L"\"" + Flags(child) + L"\n";
            if (kind == WC_LISTVIEWW) text += DescribeList(child);
        }
    }
    return text;
}

}  // namespace sim
