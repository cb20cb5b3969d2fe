// The hand-off from a client thread to the UI thread through the Windows UI
// dispatcher, under Wine: what one completed reply costs until its
// continuation has run on the UI thread, and how many times the UI thread
// was woken for it. Two shapes: one reply at a time, the next posted once the
// last has run (a listing's round trips), and bursts of replies posted
// together (pages and replies that come in while the UI thread is busy).
//   bench_dispatch [ROUNDS]   (prints one line of name=value figures)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "toolkit/Dispatcher.h"
#include "toolkit/Form.h"
#include "win32/Services.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSingles = 20000;
constexpr int kBursts = 200;
constexpr int kBurstSize = 50;

HWND DispatcherWindow() {
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"CorvaneUiDispatcher", nullptr); window != nullptr;
         window = FindWindowExW(HWND_MESSAGE, window, L"CorvaneUiDispatcher", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

struct Figures {
    double microsecondsPerPiece;
    double wakesPerPiece;
};

// The UI thread's loop, counting the messages that woke the dispatcher,
// until `done` holds.
template <class Done>
long RunLoopUntil(HWND dispatcher, Done done) {
    long wakes = 0;
    MSG msg;
    while (!done()) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        if (msg.hwnd == dispatcher) ++wakes;
        DispatchMessageW(&msg);
    }
    return wakes;
}

// The wakes still queued once the client has posted everything and all has run.
long DrainWakes(HWND dispatcher) {
    long wakes = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == dispatcher) ++wakes;
        DispatchMessageW(&msg);
    }
    return wakes;
}

// One piece at a time: the client posts the next only when the last has run.
Figures OneAtATime(HWND dispatcher) {
    std::atomic<int> ran{0};
    HANDLE turn = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const auto start = Clock::now();
    std::thread client([&] {
        for (int i = 0; i < kSingles; ++i) {
            toolkit::UiExecutor()([&] {
                ran.fetch_add(1);
                SetEvent(turn);
            });
            WaitForSingleObject(turn, INFINITE);
        }
    });
    long wakes = RunLoopUntil(dispatcher, [&] { return ran.load() == kSingles; });
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    client.join();
    wakes += DrainWakes(dispatcher);
    CloseHandle(turn);
    return {us / kSingles, static_cast<double>(wakes) / kSingles};
}

// Bursts: the client posts kBurstSize pieces together, then waits for them.
Figures InBursts(HWND dispatcher) {
    std::atomic<int> ran{0};
    HANDLE turn = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const auto start = Clock::now();
    std::thread client([&] {
        for (int b = 0; b < kBursts; ++b) {
            for (int i = 0; i < kBurstSize; ++i) {
                toolkit::UiExecutor()([&] {
                    if (ran.fetch_add(1) % kBurstSize == kBurstSize - 1) SetEvent(turn);
                });
            }
            WaitForSingleObject(turn, INFINITE);
        }
    });
    long wakes = RunLoopUntil(dispatcher, [&] { return ran.load() == kBursts * kBurstSize; });
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    client.join();
    wakes += DrainWakes(dispatcher);
    CloseHandle(turn);
    return {us / (kBursts * kBurstSize), static_cast<double>(wakes) / (kBursts * kBurstSize)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    win32::InstallServices();
    toolkit::Form form;  // the first form gives the dispatcher its window on this thread
    form.Show();
    const HWND dispatcher = DispatcherWindow();
    if (dispatcher == nullptr) {
        std::fprintf(stderr, "bench_dispatch: the dispatcher has no window\n");
        return 1;
    }
    std::vector<double> singleUs, singleWakes, burstUs, burstWakes;
    for (int round = 0; round < rounds; ++round) {
        const Figures single = OneAtATime(dispatcher);
        const Figures burst = InBursts(dispatcher);
        singleUs.push_back(single.microsecondsPerPiece);
        singleWakes.push_back(single.wakesPerPiece);
        burstUs.push_back(burst.microsecondsPerPiece);
        burstWakes.push_back(burst.wakesPerPiece);
    }
    std::printf("single_us=%.2f single_wakes=%.3f burst_us=%.2f burst_wakes=%.3f\n", Median(singleUs),
                Median(singleWakes), Median(burstUs), Median(burstWakes));
    return 0;
}
