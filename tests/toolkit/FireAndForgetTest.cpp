/*
 * Tests coroutines that a caller starts and does not wait for: on which thread they resume, and
 * where a failure that leaves them goes. The fixture installs a dispatcher whose queued work runs
 * only when a test pumps it, so a test can look at the state before and after a resumption.
 * Sources made with the dispatcher's executor resume through that queue; the inline executor
 * resumes within the completing call.
 */
#include "toolkit/FireAndForget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/Failure.h"
#include "fakes/RecordingDialogs.h"
#include "redis/Async.h"
#include "toolkit/Dispatcher.h"
#include "toolkit/headless/HeadlessDispatcher.h"

namespace {

using namespace std::chrono_literals;

CORVANE_FAILURE_KIND(ProbeError, base::Failure);

class FireAndForgetTest : public testing::Test {
protected:
    toolkit::headless::HeadlessDispatcher dispatcher;
    // Members are destroyed in reverse order, so each scoped service ends before the object it was
    // given.
    platform::ScopedService<toolkit::Dispatcher> installed{dispatcher};
    fakes::RecordingDialogs dialogs;
    platform::ScopedService<platform::Dialogs> dialogService{dialogs};
    std::vector<std::string> steps;
};

// The coroutine's frame keeps steps and resumedOn as references, so both must outlive its last
// resumption, which may come after the call has returned.
toolkit::FireAndForget AwaitOnce(redis::Async<int> pending, std::vector<std::string>& steps,
                                 std::thread::id& resumedOn) {
    steps.push_back("started");
    const int value = co_await pending;
    resumedOn = std::this_thread::get_id();
    steps.push_back("got " + std::to_string(value));
}

TEST_F(FireAndForgetTest, ResumesOnTheThreadThatPumpsTheDispatcher) {
    redis::AsyncSource<int> source(toolkit::UiExecutor());
    std::thread::id resumedOn;
    AwaitOnce(redis::Async<int>(source), steps, resumedOn);
    EXPECT_EQ(steps, (std::vector<std::string>{"started"}));  // ran to its first suspension

    std::thread client([&] { source.SetValue(42); });
    client.join();
    EXPECT_EQ(steps.size(), 1u);  // completed elsewhere, resumed only by the queue
    ASSERT_TRUE(dispatcher.WaitAndRunOne(10s));
    EXPECT_EQ(steps, (std::vector<std::string>{"started", "got 42"}));
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(FireAndForgetTest, AnOperationAlreadyCompleteDoesNotSuspend) {
    redis::AsyncSource<int> source(toolkit::UiExecutor());
    source.SetValue(7);
    std::thread::id resumedOn;
    AwaitOnce(redis::Async<int>(source), steps, resumedOn);
    EXPECT_EQ(steps, (std::vector<std::string>{"started", "got 7"}));
    // Nothing was queued: the value was already there, so the coroutine ran to its end inside the
    // call.
    EXPECT_EQ(dispatcher.Pending(), 0u);
}

toolkit::FireAndForget FailAfter(redis::Async<int> pending) {
    co_await pending;
    throw ProbeError("the server went away");
}

// At namespace scope because RecordFailure is a plain function and cannot capture a test's locals;
// the test that uses it therefore clears it first.
std::vector<std::string> reported;
void RecordFailure(const std::exception_ptr& failure) noexcept { reported.push_back(base::FullText(failure)); }

TEST_F(FireAndForgetTest, AFailureAtTheEndOfAHandlerIsReportedAndGoesNoFurther) {
    reported.clear();
    const toolkit::HandlerFailureReporter previous = toolkit::SetHandlerFailureReporter(&RecordFailure);
    redis::AsyncSource<int> source(toolkit::UiExecutor());
    FailAfter(redis::Async<int>(source));
    source.SetError(std::make_exception_ptr(ProbeError("not this one")));  // the awaited failure escapes too
    EXPECT_NO_THROW(dispatcher.RunPending());
    EXPECT_EQ(reported, (std::vector<std::string>{"ProbeError: not this one"}));

    redis::AsyncSource<int> second(toolkit::UiExecutor());
    FailAfter(redis::Async<int>(second));
    second.SetValue(1);
    EXPECT_NO_THROW(dispatcher.RunPending());
    EXPECT_EQ(reported.back(), "ProbeError: the server went away");
    // Put back so that a test running later in the same process, such as the one for the error
    // box, does not find this reporter.
    toolkit::SetHandlerFailureReporter(previous);
}

TEST_F(FireAndForgetTest, WithoutAReporterTheFailureIsShownInAnErrorBox) {
    redis::AsyncSource<int> source(redis::InlineExecutor());
    FailAfter(redis::Async<int>(source));
    // The inline executor resumes the coroutine inside this call, so the box is recorded without
    // any pumping.
    source.SetValue(1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, u"ProbeError: the server went away");
    EXPECT_EQ(dialogs.shown[0].caption, u"ProbeError");
    EXPECT_EQ(dialogs.shown[0].icon, platform::MessageIcon::Error);
}

TEST_F(FireAndForgetTest, PostedWorkRunsInOrderOnlyWhenPumped) {
    toolkit::UiExecutor()([&] { steps.push_back("first"); });
    toolkit::UiDispatcher().Post([&] {
        steps.push_back("second");
        toolkit::UiDispatcher().Post([&] { steps.push_back("posted while running"); });
    });
    EXPECT_TRUE(steps.empty());
    // 3 and not 2, because RunPending also runs what is posted while it drains the queue.
    EXPECT_EQ(dispatcher.RunPending(), 3u);
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "second", "posted while running"}));
}

}  // namespace
