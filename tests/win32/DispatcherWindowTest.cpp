// The UI dispatcher's message-only window under Wine: one wake runs all the
// work queued, work that runs a message loop lets the work after it run
// inside that loop, and the window lives exactly as long as a form does.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/win32/ThisProcess.h"
#include "toolkit/Dispatcher.h"
#include "toolkit/Form.h"
#include "win32/Services.h"

namespace {

using namespace win32_test;

bool DispatcherClassRegistered() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return GetClassInfoExW(GetModuleHandleW(nullptr), kDispatcherClass, &wc) != FALSE;
}

// Runs the messages waiting; how many of them woke the dispatcher.
int PumpCountingWakes() {
    const HWND dispatcher = ThisProcessDispatcherWindow();
    int wakes = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd != nullptr && msg.hwnd == dispatcher) ++wakes;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return wakes;
}

// Posts from another thread, as the Redis client's reader does.
void PostFromAnotherThread(std::function<void()> work) {
    std::thread([&] { toolkit::UiExecutor()(std::move(work)); }).join();
}

class UiDispatcherWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { win32::InstallServices(); }
};

TEST_F(UiDispatcherWindow, WorkPostedInABurstRunsInOrderOnOneWake) {
    toolkit::Form form;
    form.Show();
    std::vector<int> ran;
    std::thread client([&] {
        for (int i = 0; i < 100; ++i) toolkit::UiExecutor()([&ran, i] { ran.push_back(i); });
    });
    client.join();
    const int wakes = PumpCountingWakes();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    // The wake that ran them, and at most one more sent on for a nested loop.
    EXPECT_GE(wakes, 1);
    EXPECT_LE(wakes, 2);
}

TEST_F(UiDispatcherWindow, WorkPostedOneAfterAnotherWakesOncePerPiece) {
    toolkit::Form form;
    form.Show();
    PumpCountingWakes();
    int ran = 0;
    int wakes = 0;
    for (int i = 0; i < 20; ++i) {
        PostFromAnotherThread([&] { ++ran; });
        wakes += PumpCountingWakes();
    }
    EXPECT_EQ(ran, 20);
    EXPECT_EQ(wakes, 20);
}

TEST_F(UiDispatcherWindow, AMessageLoopInsideWorkRunsTheWorkAfterIt) {
    toolkit::Form form;
    form.Show();
    bool second = false;
    bool secondRanInside = false;
    std::thread client([&] {
        toolkit::UiExecutor()([&] {
            // As a message box does: a loop of its own until it is done.
            const ULONGLONG until = GetTickCount64() + 2000;
            while (!second && GetTickCount64() < until) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                PumpCountingWakes();
            }
            secondRanInside = second;
        });
        toolkit::UiExecutor()([&] { second = true; });
    });
    client.join();
    PumpCountingWakes();
    EXPECT_TRUE(secondRanInside);
}

TEST_F(UiDispatcherWindow, TheWindowAndItsClassLiveWhileAFormDoes) {
    EXPECT_EQ(ThisProcessDispatcherWindow(), nullptr);
    bool ran = false;
    {
        toolkit::Form first;
        first.Show();
        EXPECT_NE(ThisProcessDispatcherWindow(), nullptr);
        {
            toolkit::Form second;
            second.Show();
        }
        EXPECT_NE(ThisProcessDispatcherWindow(), nullptr);
    }
    EXPECT_EQ(ThisProcessDispatcherWindow(), nullptr);
    EXPECT_FALSE(DispatcherClassRegistered());

    // Work posted meanwhile waits for the next form's window.
    PostFromAnotherThread([&] { ran = true; });
    PumpCountingWakes();
    EXPECT_FALSE(ran);
    toolkit::Form later;
    later.Show();
    PumpCountingWakes();
    EXPECT_TRUE(ran);
}

}  // namespace
