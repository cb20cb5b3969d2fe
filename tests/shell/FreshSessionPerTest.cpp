// The entry points keep their state for the process, as inside the editor:
// each test starts before the first export call.
#include "shell/Main.h"
#include "support/session/FreshSession.h"

namespace {

[[maybe_unused]] const bool registered = session_test::ResetBeforeEveryTest(&shell::Main::ForgetSession);

}  // namespace
