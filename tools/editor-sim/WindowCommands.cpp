// Script commands for the plug-in's top-level windows (the About window): list
// a window's controls with their rectangles and texts, resize it, click one of
// its controls, close it as its close button does, and name the active window.
#include "WindowCommands.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "EditorSim.h"
#include "Script.h"

namespace sim {
namespace {

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// A visible top-level window of this process with that title, or null.
HWND FindTopLevel(const std::wstring& title) {
    struct Search {
        const std::wstring& title;
        HWND found;
    } search{title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process != GetCurrentProcessId() || !IsWindowVisible(window) || TextOf(window) != s.title) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> DirectChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// The window's rectangle in its parent's client area.
RECT RectInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring RectText(const RECT& rect) {
    return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" " +
           std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top);
}

// Children in z-order (the order they were created), each under its parent.
void DescribeChildren(HWND parent, int depth, std::wstring& text) {
    for (HWND child : DirectChildren(parent)) {
        text += std::wstring(2 * static_cast<std::size_t>(depth), L' ') + ClassOf(child) + L" \"" + TextOf(child) +
                L"\" " + RectText(RectInParent(child)) + (GetFocus() == child ? L" focused" : L"") +
                (IsWindowVisible(child) ? L"" : L" hidden") + (IsWindowEnabled(child) ? L"" : L" disabled") + L"\n";
        DescribeChildren(child, depth + 1, text);
    }
}

std::wstring Describe(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    const HWND owner = GetWindow(window, GW_OWNER);
    std::wstring text = L"  window \"" + TextOf(window) + L"\" client " + std::to_wstring(client.right) + L"x" +
                        std::to_wstring(client.bottom) +
                        (owner != nullptr ? L", owned by \"" + TextOf(owner) + L"\"" : L", without owner") +
                        (IsWindowEnabled(window) ? L"" : L", disabled") +
                        (GetActiveWindow() == window ? L", active" : L"") + L"\n";
    DescribeChildren(window, 2, text);
    return text;
}

// The control of the window showing that text, searched depth first.
HWND FindByText(HWND parent, const std::wstring& text) {
    for (HWND child : DirectChildren(parent)) {
        if (TextOf(child) == text) return child;
        if (HWND found = FindByText(child, text)) return found;
    }
    return nullptr;
}

// Runs work on the UI thread with the named window, or fails the command.
std::wstring WithWindow(Script& s, const std::wstring& title, const std::function<std::wstring(HWND)>& work) {
    return s.OnUi([&] {
        const HWND window = FindTopLevel(title);
        if (window == nullptr) {
            s.Fail(L"no window \"" + title + L"\"");
            return std::wstring();
        }
        return work(window);
    });
}

}  // namespace

void RegisterWindowCommands(Script& script) {
    script.Register(L"window", L"<title>: a top-level window, its owner and its controls",
                    [](Script& s, const auto& a) {
                        if (a.size() != 1) {
                            s.Fail(L"usage: window <title>");
                            return std::wstring();
                        }
                        return WithWindow(s, a[0], [](HWND window) { return Describe(window); });
                    });
    script.Register(L"window-size", L"<title> <width> <height>: give a window that client size",
                    [](Script& s, const auto& a) {
                        if (a.size() != 3) {
                            s.Fail(L"usage: window-size <title> <width> <height>");
                            return std::wstring();
                        }
                        const int width = std::stoi(a[1]);
                        const int height = std::stoi(a[2]);
                        return WithWindow(s, a[0], [&](HWND window) {
                            RECT frame{0, 0, width, height};
                            AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
                            SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                            return std::wstring();
                        });
                    });
    script.Register(L"window-click", L"<title> <text>: click the control of a window that shows the text",
                    [](Script& s, const auto& a) {
                        if (a.size() != 2) {
                            s.Fail(L"usage: window-click <title> <text>");
                            return std::wstring();
                        }
                        const std::wstring output = WithWindow(s, a[0], [&](HWND window) {
                            const HWND control = FindByText(window, a[1]);
                            if (control == nullptr) {
                                s.Fail(L"no control \"" + a[1] + L"\"");
                                return std::wstring();
                            }
                            RECT client;
                            GetClientRect(control, &client);
                            const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
                            PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
                            PostMessageW(control, WM_LBUTTONUP, 0, centre);
                            return std::wstring();
                        });
                        s.Sync();
                        return output;
                    });
    script.Register(L"window-close", L"<title>: close a window as its close button does", [](Script& s, const auto& a) {
        if (a.size() != 1) {
            s.Fail(L"usage: window-close <title>");
            return std::wstring();
        }
        const std::wstring output = WithWindow(s, a[0], [](HWND window) {
            PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return std::wstring();
        });
        s.Sync();
        return output;
    });
    script.Register(L"active", L": the active window of the editor's UI thread, enabled or not",
                    [](Script& s, const auto&) {
                        return s.OnUi([] {
                            const HWND active = GetActiveWindow();
                            if (active == nullptr) return std::wstring(L"  active: none\n");
                            return L"  active: \"" + TextOf(active) + L"\", " +
                                   (IsWindowEnabled(active) ? L"enabled" : L"disabled") + L"\n";
                        });
                    });
}

}  // namespace sim
