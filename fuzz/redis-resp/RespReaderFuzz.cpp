// The RESP reader against arbitrary bytes: it must never crash, hang or grow
// without bound, and how the stream is cut into reads must not change what it
// yields. The first byte picks the chunk size of the second reading.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "redis/RespReader.h"

namespace {

struct Outcome {
    std::vector<redis::Reply> replies;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

void Drain(redis::RespReader& reader, Outcome& outcome) {
    if (outcome.failed) return;
    try {
        while (auto reply = reader.Next()) outcome.replies.push_back(std::move(*reply));
    } catch (const redis::ProtocolError&) {
        outcome.failed = true;
    }
}

Outcome Read(std::string_view stream, std::size_t chunk) {
    redis::RespReader reader;
    Outcome outcome;
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
        reader.Feed(stream.substr(i, chunk));
        Drain(reader, outcome);
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = data[0] % 17 + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(Read(stream, stream.size() + 1) == Read(stream, chunk))) std::abort();
    return 0;
}
