// Script commands for the plug-in's top-level windows (the About window): list
// a window's controls with their texts, states and rectangles, tell how they
// moved since the last listing and whether the window has its design size at
// the font it shows, resize it, click one of its controls, close it as its
// close button does, and name the active window.
//
// Pixel sizes follow the font the system picks, so scripts compare sizes with
// each other or with the design size scaled by the measured font, never with
// fixed numbers.
#include "WindowCommands.h"

#include <windows.h>

#include <cmath>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EditorSim.h"
#include "Script.h"
#include "SimText.h"

namespace sim {
namespace {

// The font size the toolkit's forms are designed at; a form scales its
// positions and sizes by the measured font over this one.
constexpr SIZE kDesignFont{8, 20};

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

// Every control under the window, depth first in z-order (the order they were
// created), with its depth below the window.
void Walk(HWND parent, int depth, const std::function<void(HWND, int)>& visit) {
    for (HWND child : DirectChildren(parent)) {
        visit(child, depth);
        Walk(child, depth + 1, visit);
    }
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

std::wstring SizeText(SIZE size) { return std::to_wstring(size.cx) + L"x" + std::to_wstring(size.cy); }

// The window's rectangle in its parent's client area.
RECT RectInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring RectText(const RECT& rect) {
    return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" " +
           SizeText({rect.right - rect.left, rect.bottom - rect.top});
}

std::wstring Signed(LONG value) { return (value < 0 ? L"" : L"+") + std::to_wstring(value); }

std::wstring Indent(int depth) { return std::wstring(2 * static_cast<std::size_t>(depth), L' '); }

std::wstring ControlName(HWND control) { return ClassOf(control) + L" \"" + TextOf(control) + L"\""; }

// Where a control was at a listing: its rectangle and its parent's client size,
// which together give its distance to each edge of the parent.
struct Placement {
    RECT rect;
    SIZE parent;
};

Placement PlacementOf(HWND control) { return {RectInParent(control), ClientSize(GetParent(control))}; }

bool SameDistanceToEveryEdge(const Placement& a, const Placement& b) {
    return a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
           a.parent.cx - a.rect.right == b.parent.cx - b.rect.right &&
           a.parent.cy - a.rect.bottom == b.parent.cy - b.rect.bottom;
}

// What the last listing of each window saw.
struct Listing {
    SIZE client;
    std::map<HWND, Placement> controls;
};
using Listings = std::map<HWND, Listing>;

// The window's client size, owner, state, and each control with its state
// before its rectangle (so that scripts can expect the states alone).
std::wstring Describe(HWND window, Listing& listing) {
    const HWND owner = GetWindow(window, GW_OWNER);
    listing = {ClientSize(window), {}};
    std::wstring text = L"  window \"" + TextOf(window) + L"\"" +
                        (owner != nullptr ? L", owned by \"" + TextOf(owner) + L"\"" : L", without owner") +
                        (IsWindowEnabled(window) ? L"" : L", disabled") +
                        (GetActiveWindow() == window ? L", active" : L"") + L", client " + SizeText(listing.client) +
                        L"\n";
    Walk(window, 2, [&](HWND control, int depth) {
        const Placement placement = PlacementOf(control);
        listing.controls[control] = placement;
        text += Indent(depth) + ControlName(control) + (GetFocus() == control ? L" focused" : L"") +
                (IsWindowVisible(control) ? L"" : L" hidden") + (IsWindowEnabled(control) ? L"" : L" disabled") +
                L" at " + RectText(placement.rect) + L"\n";
    });
    return text;
}

// Each control against the last listing: kept in place, kept at its distance
// to every edge of its parent (anchored to all four), or moved.
std::wstring DescribeChanges(HWND window, const Listing& before) {
    const SIZE client = ClientSize(window);
    std::wstring text = L"  window \"" + TextOf(window) + L"\" changed by " + Signed(client.cx - before.client.cx) +
                        L"x" + Signed(client.cy - before.client.cy) + L", client " + SizeText(client) + L"\n";
    Walk(window, 2, [&](HWND control, int depth) {
        const Placement now = PlacementOf(control);
        text += Indent(depth) + ControlName(control);
        const auto found = before.controls.find(control);
        if (found == before.controls.end()) {
            text += L" is new at " + RectText(now.rect) + L"\n";
        } else if (EqualRect(&found->second.rect, &now.rect)) {
            text += L" keeps its place and size\n";
        } else if (SameDistanceToEveryEdge(found->second, now)) {
            text += L" keeps its distance to every edge\n";
        } else {
            text += L" moved from " + RectText(found->second.rect) + L" to " + RectText(now.rect) + L"\n";
        }
    });
    return text;
}

// The font of the window's controls (the first one that has a font).
HFONT FontOf(HWND window) {
    for (HWND child : DirectChildren(window)) {
        if (auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0))) return font;
        if (HFONT font = FontOf(child)) return font;
    }
    return nullptr;
}

// A font's size as the toolkit scales by it: the mean width of the 52 Latin
// letters, rounded, and the cell height. Measured here on its own, so that a
// toolkit that scales by something else shows.
struct MeasuredFont {
    SIZE average;
    std::wstring face;
};

MeasuredFont Measure(HFONT font) {
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE letters{};
    GetTextExtentPoint32W(dc, kLetters, 52, &letters);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return {{(letters.cx / 26 + 1) / 2, metrics.tmHeight}, face};
}

// A design length at the measured font, rounded as the toolkit rounds it
// (single precision, halves away from zero).
LONG Scaled(LONG design, LONG font, LONG designFont) {
    const float factor = static_cast<float>(font) / static_cast<float>(designFont);
    return std::lround(static_cast<float>(design) * factor);
}

std::wstring CompareWithDesign(HWND window, SIZE design, Script& s) {
    const HFONT font = FontOf(window);
    if (font == nullptr) {
        s.Fail(L"no control of the window has a font");
        return std::wstring();
    }
    const MeasuredFont measured = Measure(font);
    if (measured.average.cx <= 0 || measured.average.cy <= 0) {
        s.Fail(L"the font of the window's controls measures " + SizeText(measured.average));
        return std::wstring();
    }
    const SIZE expected{Scaled(design.cx, measured.average.cx, kDesignFont.cx),
                        Scaled(design.cy, measured.average.cy, kDesignFont.cy)};
    const SIZE client = ClientSize(window);
    const bool same = client.cx == expected.cx && client.cy == expected.cy;
    return L"  client " + SizeText(client) + (same ? L" is" : L" is not") + L" the design " + SizeText(design) +
           L" at font " + SizeText(measured.average) + L" over " + SizeText(kDesignFont) + L" (\"" + measured.face +
           L"\")" + (same ? L"" : L": " + SizeText(expected)) + L"\n";
}

// "800x450" as a size, or false.
bool ParseSize(const std::wstring& text, SIZE& size) {
    int width = 0, height = 0, used = 0;
    if (swscanf(text.c_str(), L"%dx%d%n", &width, &height, &used) != 2 || used != static_cast<int>(text.size()))
        return false;
    size = {width, height};
    return width > 0 && height > 0;
}

// A length of a script: "n", or "+n" and "-n" from the current one.
struct Length {
    LONG value = 0;
    bool relative = false;
    LONG From(LONG current) const { return relative ? current + value : value; }
};

bool ParseLength(const std::wstring& text, Length& length) {
    int value = 0, used = 0;
    if (swscanf(text.c_str(), L"%d%n", &value, &used) != 1 || used != static_cast<int>(text.size())) return false;
    length = {value, text.front() == L'+' || text.front() == L'-'};
    return true;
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
    auto listings = std::make_shared<Listings>();
    script.Register(L"window", L"<title>: a top-level window, its owner and its controls",
                    [listings](Script& s, const auto& a) {
                        if (a.size() != 1) {
                            s.Fail(L"usage: window <title>");
                            return std::wstring();
                        }
                        return WithWindow(s, a[0], [&](HWND window) { return Describe(window, (*listings)[window]); });
                    });
    script.Register(L"window-changes", L"<title>: how each control of a window moved since its last listing",
                    [listings](Script& s, const auto& a) {
                        if (a.size() != 1) {
                            s.Fail(L"usage: window-changes <title>");
                            return std::wstring();
                        }
                        return WithWindow(s, a[0], [&](HWND window) {
                            const auto found = listings->find(window);
                            if (found == listings->end()) {
                                s.Fail(L"no listing of the window yet (use window first)");
                                return std::wstring();
                            }
                            return DescribeChanges(window, found->second);
                        });
                    });
    script.Register(L"window-design",
                    L"<title> <width>x<height>: whether a window's client size is that design size "
                    L"scaled by the font of its controls",
                    [](Script& s, const auto& a) {
                        SIZE design{};
                        if (a.size() != 2 || !ParseSize(a[1], design)) {
                            s.Fail(L"usage: window-design <title> <width>x<height>");
                            return std::wstring();
                        }
                        return WithWindow(s, a[0], [&](HWND window) { return CompareWithDesign(window, design, s); });
                    });
    script.Register(L"window-size",
                    L"<title> <width> <height>: give a window that client size (+n or -n: that much larger or smaller)",
                    [](Script& s, const auto& a) {
                        Length width, height;
                        if (a.size() != 3 || !ParseLength(a[1], width) || !ParseLength(a[2], height)) {
                            s.Fail(L"usage: window-size <title> <width> <height>");
                            return std::wstring();
                        }
                        return WithWindow(s, a[0], [&](HWND window) {
                            const SIZE client = ClientSize(window);
                            RECT frame{0, 0, width.From(client.cx), height.From(client.cy)};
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
