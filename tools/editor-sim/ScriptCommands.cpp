// The commands every script has: the menu, keys, documents, notifications,
// message boxes, screenshots.
#include <windows.h>

#include <string>

#include "EditorSim.h"
#include "Screenshot.h"
#include "Script.h"
#include "SimText.h"
#include "host/NppMessages.h"

namespace sim {
namespace {

struct FoundWindow {
    HWND window;
    std::wstring className;
    std::wstring title;
};

// Visible top-level windows of this process.
std::vector<FoundWindow> TopLevelWindows() {
    std::vector<FoundWindow> found;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
                reinterpret_cast<std::vector<FoundWindow>*>(context)->push_back(
                    {window, ClassOf(window), TextOf(window)});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> MessageBoxes() {
    std::vector<HWND> boxes;
    for (const FoundWindow& window : TopLevelWindows()) {
        if (window.className == L"#32770") boxes.push_back(window.window);
    }
    return boxes;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM context) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

std::wstring DescribeBox(HWND box) {
    std::wstring text = L"  box \"" + TextOf(box) + L"\"";
    HWND owner = GetWindow(box, GW_OWNER);
    text += owner != nullptr ? L" owned by \"" + TextOf(owner) + L"\"\n" : L" without owner\n";
    for (HWND child : Children(box)) {
        const std::wstring className = ClassOf(child);
        const std::wstring content = TextOf(child);
        if (className == L"Static" && !content.empty()) {
            std::wstring shown;
            for (wchar_t c : content)
                shown += c == L'\n' ? std::wstring(L"\\n") : c == L'\r' ? std::wstring(L"\\r") : std::wstring(1, c);
            text += L"    text \"" + shown + L"\"\n";
        } else if (className == L"Button") {
            text += L"    button \"" + content + L"\"\n";
        }
    }
    return text;
}

HWND SenderWindow(EditorSim& editor, const std::wstring& who) {
    if (who == L"scintilla") return editor.View(0).Handle();
    if (who == L"other") return GetDesktopWindow();
    return editor.MainWindow();
}

}  // namespace

void RegisterCoreCommands(Script& script) {
    script.Register(L"menu", L": the plug-in's submenu with ids, shortcuts and check marks",
                    [](Script& s, const auto&) { return s.OnUi([&] { return s.Editor().DescribeMenu(); }); });
    script.Register(L"pick", L"<label>: choose a plug-in menu entry", [](Script& s, const Script::Arguments& a) {
        const std::wstring label = Joined(a);
        const int id = s.Editor().CommandIdOf(label);  // the labels are fixed once the plug-in is loaded
        if (id < 0) {
            s.Fail(L"no entry " + label);
            return std::wstring();
        }
        PostMessageW(s.Editor().MainWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        s.Sync();
        return std::wstring();
    });
    script.Register(L"key", L"<chord>: press keys, e.g. Alt+F10, Shift+Escape, Enter", [](Script& s, const auto& a) {
        for (const std::wstring& chord : a) s.SendKeys(chord);
        return std::wstring();
    });
    script.Register(L"type", L"<text>: type characters into the focused control", [](Script& s, const auto& a) {
        const std::wstring text = Joined(a);
        std::vector<INPUT> inputs;
        for (wchar_t c : text) {
            for (bool up : {false, true}) {
                INPUT input{};
                input.type = INPUT_KEYBOARD;
                input.ki.wScan = c;
                input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
                inputs.push_back(input);
            }
        }
        s.SendInputAndWait(inputs);
        return std::wstring();
    });
    script.Register(L"wait", L"<ms>: let the editor run", [](Script& s, const auto& a) {
        Sleep(a.empty() ? 200 : static_cast<DWORD>(std::stoul(a[0])));
        s.Sync();
        return std::wstring();
    });
    script.Register(L"sync", L": wait until everything posted so far is handled", [](Script& s, const auto&) {
        if (!s.Sync()) s.Fail(L"the editor did not answer");
        return std::wstring();
    });
    script.Register(L"messages", L"[clear]: what the plug-in was told and what it sent",
                    [](Script& s, const auto& a) { return s.Editor().TakeMessageLog(!a.empty() && a[0] == L"clear"); });
    script.Register(L"documents", L"[bytes]: the open documents", [](Script& s, const auto& a) {
        const bool bytes = !a.empty() && a[0] == L"bytes";
        return s.OnUi([&] { return s.Editor().DescribeDocuments(bytes); });
    });
    script.Register(L"documents-wait", L"<count> [ms]: wait until count documents are open (30000 ms unless told)",
                    [](Script& s, const auto& a) {
                        if (a.empty()) {
                            s.Fail(L"usage: documents-wait <count> [ms]");
                            return std::wstring();
                        }
                        // A plug-in creates a document and fills it in one turn of the UI thread, which
                        // this count is taken between.
                        const std::size_t wanted = std::stoul(a[0]);
                        const DWORD patience = a.size() > 1 ? static_cast<DWORD>(std::stoul(a[1])) : 30000;
                        const DWORD start = GetTickCount();
                        std::size_t open = 0;
                        for (;;) {
                            s.OnUi([&] {
                                open = s.Editor().DocumentCount();
                                return std::wstring();
                            });
                            if (open >= wanted) return std::wstring();
                            if (GetTickCount() - start > patience) {
                                s.Fail(std::to_wstring(open) + L" documents open, not " + std::to_wstring(wanted));
                                return std::wstring();
                            }
                            Sleep(10);
                        }
                    });
    script.Register(L"view", L"<0|1>: make a view current", [](Script& s, const auto& a) {
        const int view = a.empty() ? 0 : std::stoi(a[0]);
        return s.OnUi([&] {
            s.Editor().SetCurrentView(view);
            return std::wstring();
        });
    });
    script.Register(L"codepage", L"<view> <code page>: code page of the view's documents",
                    [](Script& s, const auto& a) {
                        if (a.size() < 2) {
                            s.Fail(L"usage: codepage <view> <code page>");
                            return std::wstring();
                        }
                        const int view = std::stoi(a[0]);
                        const auto codePage = static_cast<WPARAM>(std::stoul(a[1]));
                        return s.OnUi([&] {
                            SendMessageW(s.Editor().View(view).Handle(), host::SCI_SETCODEPAGE, codePage, 0);
                            return std::wstring();
                        });
                    });
    script.Register(L"notify", L"<code> [main|scintilla|other]: send a notification", [](Script& s, const auto& a) {
        if (a.empty()) {
            s.Fail(L"usage: notify <code> [main|scintilla|other]");
            return std::wstring();
        }
        const UINT code = static_cast<UINT>(std::stoul(a[0]));
        const std::wstring who = a.size() > 1 ? a[1] : L"main";
        return s.OnUi([&] {
            s.Editor().NotifyPlugin(SenderWindow(s.Editor(), who), code);
            return std::wstring();
        });
    });
    script.Register(L"windows", L": visible top-level windows of the editor's process", [](Script&, const auto&) {
        std::wstring text;
        for (const FoundWindow& window : TopLevelWindows()) {
            RECT box;
            GetWindowRect(window.window, &box);
            text += L"  " + window.className + L" \"" + window.title + L"\" " + std::to_wstring(box.left) + L"," +
                    std::to_wstring(box.top) + L" " + std::to_wstring(box.right - box.left) + L"x" +
                    std::to_wstring(box.bottom - box.top) + (IsWindowEnabled(window.window) ? L"" : L" (disabled)") +
                    L"\n";
        }
        return text;
    });
    script.Register(L"dialog", L"[ms]: the open message boxes (waiting up to ms for one)", [](Script&, const auto& a) {
        const DWORD patience = a.empty() ? 0 : static_cast<DWORD>(std::stoul(a[0]));
        const DWORD start = GetTickCount();
        std::vector<HWND> boxes = MessageBoxes();
        while (boxes.empty() && GetTickCount() - start < patience) {
            Sleep(50);
            boxes = MessageBoxes();
        }
        if (boxes.empty()) return std::wstring(L"  no box\n");
        std::wstring text;
        for (HWND box : boxes) text += DescribeBox(box);
        return text;
    });
    script.Register(L"dialog-press", L"<button>: press a button of the open message box", [](Script& s, const auto& a) {
        const std::wstring wanted = a.empty() ? L"OK" : Joined(a);
        for (HWND box : MessageBoxes()) {
            for (HWND child : Children(box)) {
                if (ClassOf(child) == L"Button" && TextOf(child) == wanted) {
                    PostMessageW(child, BM_CLICK, 0, 0);
                    Sleep(100);
                    s.Sync();
                    return std::wstring();
                }
            }
        }
        s.Fail(L"no box with a button " + wanted);
        return std::wstring();
    });
    script.Register(L"screenshot", L"<file.bmp> [panel]: save the screen, or only the docked panel with its caption",
                    [](Script& s, const auto& a) {
                        if (a.empty() || (a.size() > 1 && a[1] != L"panel")) {
                            s.Fail(L"usage: screenshot <file.bmp> [panel]");
                            return std::wstring();
                        }
                        s.Sync();
                        Sleep(300);  // let every window finish painting
                        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
                        if (a.size() > 1) {
                            const HWND panel = s.Editor().Docking().FirstClient();
                            // The pane that holds the docked panel, caption bar included.
                            if (panel == nullptr || !GetWindowRect(GetParent(panel), &area)) {
                                s.Fail(L"no docked panel");
                                return std::wstring();
                            }
                        }
                        std::wstring error;
                        if (!SaveScreenshot(area, a[0], error)) {
                            s.Fail(error);
                            return std::wstring();
                        }
                        return L"  saved " + a[0] + L"\n";
                    });
    script.Register(L"quit", L": close the editor (it sends the shutdown notification)", [](Script& s, const auto&) {
        PostMessageW(s.Editor().MainWindow(), WM_CLOSE, 0, 0);
        return std::wstring();
    });
}

}  // namespace sim
