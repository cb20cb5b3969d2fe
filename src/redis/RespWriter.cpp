#include "redis/RespWriter.h"

#include <charconv>

namespace redis {

namespace {

void AppendHeader(std::string& out, char type, std::size_t count) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    out += type;
    out.append(digits, end);
    out += "\r\n";
}

void AppendBulk(std::string& out, std::string_view bytes) {
    AppendHeader(out, '$', bytes.size());
    out += bytes;
    out += "\r\n";
}

}  // namespace

void AppendRequest(std::string& out, std::string_view command, std::span<const std::string> arguments) {
    AppendHeader(out, '*', 1 + arguments.size());
    AppendBulk(out, command);
    for (const auto& argument : arguments) AppendBulk(out, argument);
}

}  // namespace redis
