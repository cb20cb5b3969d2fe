// Runs a reset before every test of a program, so that each test finds the
// process-wide state as the editor's first call into the plug-in does, whether
// ctest gives it a process of its own or the whole program runs in one.
#pragma once

namespace session_test {

// Registers reset to run before each test (and before its fixture is built);
// true, so that one namespace-scope constant in the program can register it.
bool ResetBeforeEveryTest(void (*reset)());

}  // namespace session_test
