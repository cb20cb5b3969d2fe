// Bytes a reply holds per key, beside its size on the wire: a SCAN page of 250
// keys and a KEYS * reply of 1,000,000 keys (names "key:0000001" ...), and a
// flood of 2^31 - 1 claimed nulls of which 1,000,000 came.
//   bench_reply_memory   (prints one line per reply)
#include <cstdio>
#include <string>

#include "redis/RespReader.h"
#include "redis/ServerSession.h"

namespace {

std::string Keys(int count) {
    std::string wire = "*" + std::to_string(count) + "\r\n";
    char name[32];
    for (int i = 0; i < count; ++i) {
        const int length = std::snprintf(name, sizeof name, "key:%07d", i);
        wire.append("$").append(std::to_string(length)).append("\r\n").append(name, length).append("\r\n");
    }
    return wire;
}

void Report(const char* what, const std::string& wire, std::size_t held, int count) {
    std::printf("%-34s %9d keys  wire %6.1f bytes/key  held %6.1f bytes/key  (%.2f x wire)\n", what, count,
                static_cast<double>(wire.size()) / count, static_cast<double>(held) / count,
                static_cast<double>(held) / static_cast<double>(wire.size()));
}

}  // namespace

int main() {
    const std::string page = "*2\r\n$3\r\n250\r\n" + Keys(250);
    redis::RespReader reader;
    reader.Feed(page);
    const redis::KeyPage scan = redis::KeyPage::OfScan(*reader.Next(), "SCAN 0 COUNT 250");
    Report("SCAN page", page, scan.HeldBytes(), static_cast<int>(scan.size()));

    const std::string keys = Keys(1000000);
    for (std::size_t at = 0; at < keys.size(); at += 65536) reader.Feed(std::string_view(keys).substr(at, 65536));
    const redis::KeyPage all = redis::KeyPage::OfKeys(*reader.Next(), "KEYS *");
    Report("KEYS * (fed in 64 KiB reads)", keys, all.HeldBytes(), static_cast<int>(all.size()));

    std::string flood = "*2147483647\r\n";
    for (int i = 0; i < 1000000; ++i) flood += "_\r\n";
    redis::RespReader flooded;
    for (std::size_t at = 0; at < flood.size(); at += 65536) flooded.Feed(std::string_view(flood).substr(at, 65536));
    flooded.Next();
    Report("2^31-1 claimed nulls, 1M came", flood, flooded.HeldBytes(), 1000000);
    return 0;
}
