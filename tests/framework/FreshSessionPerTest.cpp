// The menu table and the plug-in state live as long as the process: each test
// starts without them.
#include "framework/PluginState.h"
#include "support/session/FreshSession.h"

namespace {

[[maybe_unused]] const bool registered = session_test::ResetBeforeEveryTest(&framework::ForgetPluginState);

}  // namespace
