/*
 * Hooks a reset function into GoogleTest as an event listener, whose start-of-test callback calls
 * it.
 */
#include "support/session/FreshSession.h"

#include <gtest/gtest.h>

namespace session_test {
namespace {

class ResetBeforeEachTest : public testing::EmptyTestEventListener {
public:
    explicit ResetBeforeEachTest(void (*reset)()) : reset_(reset) {}

    void OnTestStart(const testing::TestInfo&) override { reset_(); }

private:
    void (*reset_)();
};

}  // namespace

// Each call appends another listener, so a reset registered twice runs twice before a test.
bool ResetBeforeEveryTest(void (*reset)()) {
    // The listeners own what is appended.
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest(reset));
    return true;
}

}  // namespace session_test
