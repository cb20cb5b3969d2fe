// Writes requests in the form every server reads: an array of bulk strings, so
// arguments are binary-safe (any byte, CR LF and NUL included).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace redis {

// Appends one request (the command name, then its arguments) to out.
void AppendRequest(std::string& out, std::string_view command, std::span<const std::string> arguments);

}  // namespace redis
