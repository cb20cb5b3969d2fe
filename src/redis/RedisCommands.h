// The Redis commands the client knows by name: the ones a "$COMMAND=" rename
// in the address text may name.
#pragma once

#include <string_view>

namespace redis {

// Ignoring ASCII letter case.
bool IsKnownCommand(std::string_view name);

}  // namespace redis
