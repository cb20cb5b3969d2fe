// The guard of every entry point: a failure is shown once, the default
// handling runs instead, and one fault that recurs does not pile up boxes.
#include "framework/FailureReport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fakes/RecordingDialogs.h"
#include "platform/Service.h"

namespace {

using framework::Guarded;
using framework::ReportFailure;
using framework::ReportFailureOnce;

// Each case fails with texts of its own: what has been shown is remembered
// for the process, and under Wine all cases share one.
class FailureGuard : public testing::Test {
protected:
    std::u16string Text(std::size_t i) const { return dialogs.shown.at(i).text; }

    fakes::RecordingDialogs dialogs;
    platform::ScopedService<platform::Dialogs> service{dialogs};
};

TEST_F(FailureGuard, AFailureIsShownOnceAndTheFallbackGivesTheResult) {
    int fallbacks = 0;
    const long result = Guarded(
        &ReportFailure, []() -> long { throw std::runtime_error("guard case 1"); },
        [&] {
            ++fallbacks;
            return 7L;
        });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(fallbacks, 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(Text(0), u"std::runtime_error: guard case 1");
    EXPECT_EQ(dialogs.shown[0].caption, u"Corvane");
    EXPECT_EQ(dialogs.shown[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(dialogs.shown[0].owner, platform::MessageOwner::None);
}

TEST_F(FailureGuard, WorkThatSucceedsIsNeitherReportedNorReplaced) {
    EXPECT_EQ(Guarded(
                  &ReportFailure, [] { return 3; }, [] { return 4; }),
              3);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FailureGuard, AFailingFallbackIsReportedTooAndGivesAnEmptyResult) {
    const int result = Guarded(
        &ReportFailure, []() -> int { throw std::runtime_error("guard case 2"); }, []() -> int { throw 42; });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(Text(0), u"std::runtime_error: guard case 2");
}

TEST_F(FailureGuard, OnceShowsARecurringFailureTheFirstTimeOnly) {
    for (int i = 0; i < 3; ++i) Guarded(&ReportFailureOnce, [] { throw std::runtime_error("guard case 3"); });
    Guarded(&ReportFailureOnce, [] { throw std::runtime_error("guard case 4"); });
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(Text(0), u"std::runtime_error: guard case 3");
    EXPECT_EQ(Text(1), u"std::runtime_error: guard case 4");
    // A command the user runs again shows its failure again.
    for (int i = 0; i < 2; ++i) Guarded(&ReportFailure, [] { throw std::runtime_error("guard case 5"); });
    EXPECT_EQ(dialogs.shown.size(), 4u);
}

TEST_F(FailureGuard, AFailureWhileABoxIsOpenDoesNotOpenAnother) {
    int nested = 0;
    dialogs.onShow = [&](const fakes::ShownMessage&) {
        // The box's own message loop runs a callback that fails.
        Guarded(&ReportFailure, [&] {
            ++nested;
            throw std::runtime_error("guard case 7");
        });
    };
    Guarded(&ReportFailure, [] { throw std::runtime_error("guard case 6"); });
    dialogs.onShow = nullptr;
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(Text(0), u"std::runtime_error: guard case 6");
    // Once the box is closed, the next failure is shown, also one that was kept back.
    Guarded(&ReportFailureOnce, [] { throw std::runtime_error("guard case 7"); });
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(Text(1), u"std::runtime_error: guard case 7");
}

}  // namespace
