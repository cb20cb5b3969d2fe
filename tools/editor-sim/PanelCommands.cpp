// Script commands for a docked panel: read its controls, press its buttons,
// wait for its table to fill, give its controls the focus, click its table,
// close and float it.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "EditorSim.h"
#include "Script.h"
#include "SimClock.h"
#include "SimText.h"

namespace sim {
namespace {

std::vector<HWND> PanelControls(EditorSim& editor) {
    std::vector<HWND> controls;
    const HWND panel = editor.Docking().FirstClient();
    if (panel == nullptr) return controls;
    EnumChildWindows(
        panel,
        [](HWND child, LPARAM context) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

// "edit" and "list" name the kind; any other word a control's text.
HWND FindControl(EditorSim& editor, const std::wstring& name) {
    for (HWND control : PanelControls(editor)) {
        const std::wstring kind = ClassOf(control);
        if (name == L"edit" && kind == L"Edit") return control;
        if (name == L"list" && kind == WC_LISTVIEWW) return control;
        if ((kind == L"Button" || kind == L"Static") && TextOf(control) == name) return control;
    }
    return nullptr;
}

void Click(HWND window, POINT at, WPARAM keys) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
    SendMessageW(window, WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
}

POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// When the last panel-press clicked its button, for the time a fill takes.
LARGE_INTEGER lastPress{};

}  // namespace

void RegisterPanelCommands(Script& script) {
    script.Register(L"panel", L": the docked panel, its controls and its table's rows",
                    [](Script& s, const auto&) { return s.OnUi([&] { return s.Editor().DescribePanels(); }); });
    script.Register(L"focus", L": which window has the keyboard focus",
                    [](Script& s, const auto&) { return s.OnUi([&] { return s.Editor().DescribeFocus(); }); });
    script.Register(L"panel-focus", L"<edit|list|text>: give a panel control the focus", [](Script& s, const auto& a) {
        const std::wstring name = Joined(a);
        return s.OnUi([&] {
            const HWND control = FindControl(s.Editor(), name);
            if (control == nullptr) {
                s.Fail(L"no panel control " + name);
            } else {
                SetFocus(control);
            }
            return std::wstring();
        });
    });
    script.Register(L"panel-press", L"<text>: click a panel button as the mouse does", [](Script& s, const auto& a) {
        const std::wstring name = Joined(a);
        const std::wstring output = s.OnUi([&] {
            const HWND button = FindControl(s.Editor(), name);
            if (button == nullptr || ClassOf(button) != L"Button") {
                s.Fail(L"no panel button " + name);
                return std::wstring();
            }
            // A disabled button takes no clicks.
            if (!IsWindowEnabled(button)) return std::wstring(L"  button \"" + name + L"\" is disabled\n");
            QueryPerformanceCounter(&lastPress);
            PostMessageW(button, BM_CLICK, 0, 0);
            return std::wstring();
        });
        s.Sync();
        return output;
    });
    script.Register(
        L"panel-rows", L"<count> [ms]: wait until the panel's table holds count rows (30000 ms unless told)",
        [](Script& s, const auto& a) {
            if (a.empty()) {
                s.Fail(L"usage: panel-rows <count> [ms]");
                return std::wstring();
            }
            const int wanted = std::stoi(a[0]);
            const double patience = a.size() > 1 ? std::stod(a[1]) : 30000;
            LARGE_INTEGER start;
            QueryPerformanceCounter(&start);
            int rows = 0;
            // The list is looked for again only when it is not there: the
            // count alone is cheap, and a listing timed with it is not slowed.
            HWND list = nullptr;
            for (;;) {
                s.OnUi([&] {
                    if (list == nullptr || !IsWindow(list)) list = FindControl(s.Editor(), L"list");
                    rows = list != nullptr ? ListView_GetItemCount(list) : -1;
                    return std::wstring();
                });
                if (rows == wanted) break;
                if (MillisecondsSince(start) > patience) {
                    s.Fail(L"the table holds " + std::to_wstring(rows) + L" rows, not " + std::to_wstring(wanted));
                    return std::wstring();
                }
                Sleep(10);
            }
            // Timed from the last panel-press, when the listing was started by one.
            if (lastPress.QuadPart == 0) return L"  " + std::to_wstring(rows) + L" rows\n";
            wchar_t text[96];
            swprintf(text, 96, L"  %d rows, %.0f ms after the press\n", rows, MillisecondsSince(lastPress));
            return std::wstring(text);
        });
    script.Register(L"panel-header", L"<text>: click a header of the panel's table", [](Script& s, const auto& a) {
        const std::wstring name = Joined(a);
        return s.OnUi([&] {
            const HWND list = FindControl(s.Editor(), L"list");
            const HWND header = list != nullptr ? ListView_GetHeader(list) : nullptr;
            for (int i = 0; header != nullptr && i < Header_GetItemCount(header); ++i) {
                wchar_t text[128] = {};
                HDITEMW item{};
                item.mask = HDI_TEXT;
                item.pszText = text;
                item.cchTextMax = 128;
                Header_GetItem(header, i, &item);
                if (name != text) continue;
                RECT rect;
                Header_GetItemRect(header, i, &rect);
                Click(header, CentreOf(rect), 0);
                return std::wstring();
            }
            s.Fail(L"no header " + name);
            return std::wstring();
        });
    });
    script.Register(L"panel-cell", L"<row> <column> [ctrl|shift]: click a cell of the panel's table",
                    [](Script& s, const auto& a) {
                        if (a.size() < 2) {
                            s.Fail(L"usage: panel-cell <row> <column> [ctrl|shift]");
                            return std::wstring();
                        }
                        const int row = std::stoi(a[0]);
                        const int column = std::stoi(a[1]);
                        const WPARAM keys = a.size() > 2 ? (a[2] == L"ctrl" ? MK_CONTROL : MK_SHIFT) : 0;
                        return s.OnUi([&] {
                            const HWND list = FindControl(s.Editor(), L"list");
                            RECT cell{};
                            if (list == nullptr || !ListView_GetSubItemRect(list, row, column, LVIR_BOUNDS, &cell)) {
                                s.Fail(L"no such cell");
                                return std::wstring();
                            }
                            Click(list, CentreOf(cell), keys);
                            return std::wstring();
                        });
                    });
    script.Register(L"panel-close", L": the close button of the docked (or floating) panel",
                    [](Script& s, const auto&) {
                        return s.OnUi([&] {
                            s.Editor().Docking().PressClose();
                            return std::wstring();
                        });
                    });
    script.Register(L"panel-float", L": float the docked panel, or dock the floating one", [](Script& s, const auto&) {
        return s.OnUi([&] {
            s.Editor().Docking().PressFloat();
            return std::wstring();
        });
    });
}

}  // namespace sim
