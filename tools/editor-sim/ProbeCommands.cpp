// Script commands that watch the editor's responsiveness from the script's own
// thread: probe sends the main window a message every 10 ms with a time-out,
// as the system does before it calls a window "Not Responding"; probe-typing
// records the characters an editing view receives, for probe-typed to show.
#include "ProbeCommands.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "EditorSim.h"
#include "Script.h"
#include "SimClock.h"

namespace sim {
namespace {

constexpr UINT_PTR kTypingSubclass = 0x7E57;

// What the watched view was sent as characters; touched on the UI thread only.
std::wstring typed;
int typedView = -1;

LRESULT CALLBACK RecordTyping(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CHAR) typed += static_cast<wchar_t>(wParam);
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void RegisterProbeCommands(Script& script) {
    script.Register(L"probe", L"<ms> [limit ms]: the editor answers a message within the limit (100 ms) throughout",
                    [](Script& s, const auto& a) {
                        if (a.empty()) {
                            s.Fail(L"usage: probe <ms> [limit ms]");
                            return std::wstring();
                        }
                        const double duration = std::stod(a[0]);
                        const UINT limit = a.size() > 1 ? static_cast<UINT>(std::stoul(a[1])) : 100;
                        LARGE_INTEGER start;
                        QueryPerformanceCounter(&start);
                        int probes = 0;
                        int late = 0;
                        double slowest = 0;
                        while (MillisecondsSince(start) < duration) {
                            LARGE_INTEGER sent;
                            QueryPerformanceCounter(&sent);
                            DWORD_PTR result = 0;
                            const LRESULT answered = SendMessageTimeoutW(s.Editor().MainWindow(), WM_NULL, 0, 0,
                                                                         SMTO_NORMAL, limit, &result);
                            const double took = MillisecondsSince(sent);
                            ++probes;
                            if (answered == 0 || took > limit) ++late;
                            if (took > slowest) slowest = took;
                            Sleep(10);
                        }
                        if (late > 0) {
                            s.Fail(std::to_wstring(late) + L" of " + std::to_wstring(probes) +
                                   L" probes took longer than " + std::to_wstring(limit) + L" ms (slowest " +
                                   std::to_wstring(static_cast<int>(slowest)) + L" ms)");
                            return std::wstring();
                        }
                        return L"  probe: every answer within " + std::to_wstring(limit) + L" ms (" +
                               std::to_wstring(probes) + L" probes, slowest " +
                               std::to_wstring(static_cast<int>(slowest)) + L" ms)\n";
                    });
    script.Register(L"probe-typing", L"<view>: record what the view is typed, and give it the focus",
                    [](Script& s, const auto& a) {
                        const int view = a.empty() ? 0 : std::stoi(a[0]);
                        return s.OnUi([&] {
                            const HWND window = s.Editor().View(view).Handle();
                            typed.clear();
                            typedView = view;
                            SetWindowSubclass(window, RecordTyping, kTypingSubclass, 0);
                            SetFocus(window);
                            return std::wstring();
                        });
                    });
    script.Register(L"probe-typed", L": what the recorded view was typed", [](Script& s, const auto&) {
        return s.OnUi([&] { return L"  typed into view " + std::to_wstring(typedView) + L": \"" + typed + L"\"\n"; });
    });
}

}  // namespace sim
