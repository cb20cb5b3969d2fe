// The key table's rows and the listing's order at scale:
//   bench_rows heap ROWS      heap each row of the key table holds beyond its
//                             key's own bytes, rows made as "Connect" makes them
//   bench_rows order KEYS     the listing's order alone, on several key shapes
//   bench_rows first-row      press to first row of "Connect" on the server at
//                             CORVANE_REDIS_PORT, beside the enumeration and the
//                             order after it from the bare client, the same SCAN
//                             requests from a minimal client (the floor) and the
//                             server's own time per SCAN
// Each prints one line of name=value figures (medians over the rounds).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/Utf.h"
#include "browser/KeyOrder.h"
#include "browser/KeyRow.h"
#include "browser/RedisKey.h"
#include "browser/SizeText.h"
#include "posix/IcuCulture.h"
#include "redis/ServerSession.h"
#include "support/BenchPanel.h"
#include "support/Measures.h"
#include "toolkit/GridModel.h"
#include "toolkit/Parallel.h"

namespace {

using bench::Clock;
using Keys = std::vector<std::string>;

using bench::HeapInUse;
using bench::Median;
using bench::Milliseconds;

// ---- heap per row ---------------------------------------------------------

// The key table's columns, as the panel lays them out.
void AddKeyColumns(toolkit::GridModel& table) {
    table.AddColumns({{u"Key", u"Key", 100, toolkit::ColumnAutoSize::Fill},
                      {u"Expiry", u"Expiration", 125},
                      {u"Size", u"Size", 65, toolkit::ColumnAutoSize::AllCells},
                      {u"Obj", u"Obj", 125, toolkit::ColumnAutoSize::None, 6, false}});
}

// Rows of `count` keys of the given name shape, every other one expiring, the
// sizes as MEMORY USAGE gives them for small strings; returns heap bytes per
// row beyond the key's own bytes.
double HeapPerRow(std::size_t count, const char* format) {
    const platform::NumberConventions numbers;
    Keys names(count);
    std::size_t keyBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char name[128];
        std::snprintf(name, sizeof name, format, i);
        names[i] = name;
        keyBytes += names[i].size();
    }
    toolkit::GridModel table;
    AddKeyColumns(table);
    const std::size_t before = HeapInUse();
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<browser::RedisKey::UtcMilliseconds> expiry;
        if (i % 2) expiry = browser::RedisKey::UtcMilliseconds(std::chrono::milliseconds(1893456000000 + i));
        std::u16string size = browser::ByteSizeText(static_cast<std::int64_t>(72 + i % 200), numbers);
        table.AddRow(browser::KeyRowOf(std::make_shared<const browser::RedisKey>(names[i], expiry, std::move(size))));
    }
    const std::size_t held = HeapInUse() - before;
    return (static_cast<double>(held) - static_cast<double>(keyBytes)) / static_cast<double>(count);
}

int RunHeap(std::size_t rows) {
    std::printf("rows=%zu short_key_bytes_per_row=%.0f long_key_bytes_per_row=%.0f\n", rows,
                HeapPerRow(rows, "key:%07zu"), HeapPerRow(rows, "user:session:%012zu:0123456789abcdef"));
    return 0;
}

// ---- order ------------------------------------------------------------------

// Names as SCAN delivers them (in no order) of a few shapes a real database has.
Keys Shuffled(Keys keys, std::mt19937_64& random) {
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

Keys Numbered(std::size_t count) {
    Keys keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "key:%07zu", i);
        keys[i] = name;
    }
    return keys;
}

Keys Mixed(std::size_t count, std::mt19937_64& random) {
    static const char* const kPrefixes[] = {"user:",  "User:", "session:",     "cache:page:/products/",
                                            "queue:", "lock:", "caf\xC3\xA9:", "\xE6\x9D\xB1\xE4\xBA\xAC:"};
    Keys keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "%s%llu:%llx", kPrefixes[random() % std::size(kPrefixes)],
                      static_cast<unsigned long long>(random() % 1000000), static_cast<unsigned long long>(random()));
        keys[i] = name;
    }
    return keys;
}

// One long prefix shared by every key: the sort has to look past it.
Keys SharedPrefix(std::size_t count) {
    Keys keys(count);
    const std::string prefix = "tenant:00000000-0000-0000-0000-000000000000:events:2025-01-01:";
    for (std::size_t i = 0; i < count; ++i) keys[i] = prefix + std::to_string(i * 7919 % count);
    return keys;
}

// The order as the listing makes it, in milliseconds: the sort keys of
// every name (which the listing makes while the pages come in), then the
// order itself (what is left once the last page is in).
struct OrderTimes {
    double total, sortKeys, order;
};

OrderTimes OrderMs(const Keys& keys, const platform::Culture& culture, int rounds) {
    std::vector<double> total, sortKeys, order;
    for (int round = 0; round < rounds; ++round) {
        browser::GatheredKeys copy(keys.begin(), keys.end());
        const Clock::time_point start = Clock::now();
        browser::KeyOrder keyOrder(culture, toolkit::WorkerThreads());
        const std::vector<std::string_view> names(copy.begin(), copy.end());
        keyOrder.Add(names);
        const Clock::time_point made = Clock::now();
        const browser::OrderedKeys ordered = keyOrder.Ordered(std::move(copy));
        const Clock::time_point end = Clock::now();
        if (ordered.size() != keys.size()) std::abort();
        total.push_back(Milliseconds(end - start));
        sortKeys.push_back(Milliseconds(made - start));
        order.push_back(Milliseconds(end - made));
    }
    return {Median(total), Median(sortKeys), Median(order)};
}

int RunOrder(std::size_t count, int rounds) {
    const posix::IcuCulture culture("en-US");
    std::mt19937_64 random(17);
    const OrderTimes numbered = OrderMs(Shuffled(Numbered(count), random), culture, rounds);
    const OrderTimes mixed = OrderMs(Mixed(count, random), culture, rounds);
    const OrderTimes prefixed = OrderMs(Shuffled(SharedPrefix(count), random), culture, rounds);
    std::printf(
        "keys=%zu threads=%u numbered_ms=%.0f mixed_ms=%.0f shared_prefix_ms=%.0f numbered_sort_keys_ms=%.0f "
        "numbered_order_ms=%.0f mixed_sort_keys_ms=%.0f mixed_order_ms=%.0f shared_prefix_sort_keys_ms=%.0f "
        "shared_prefix_order_ms=%.0f\n",
        count, toolkit::WorkerThreads(), numbered.total, mixed.total, prefixed.total, numbered.sortKeys, numbered.order,
        mixed.sortKeys, mixed.order, prefixed.sortKeys, prefixed.order);
    return 0;
}

// ---- press to first row -------------------------------------------------

// Milliseconds from the press to the first row; the run is then superseded
// by a press with an empty address, so it asks nothing more.
double FirstRow(bench::BenchPanel& panel) {
    toolkit::GridModel& table = panel.Table();
    panel.Panel().TxtRedisServer.SetText(base::Utf8ToUtf16(panel.Address()));
    const Clock::time_point start = Clock::now();
    panel.ConnectUntil([&] { return table.RowCount() > 0; });
    const double ms = Milliseconds(Clock::now() - start);
    panel.Panel().TxtRedisServer.SetText(u"");
    panel.ConnectUntil([] { return true; });
    panel.Ui().Queue().WaitAndRunOne(std::chrono::seconds(5));  // the old run resumes, closes and ends
    return ms;
}

// The server's own time per SCAN so far (INFO commandstats), in microseconds.
double ServerScanMicroseconds(const std::string& address) {
    auto session = redis::OpenServerSession(address, redis::InlineExecutor()).Get();
    const std::string info = session->SelectServer(address).Execute("INFO", {"commandstats"}).Text();
    session->Close();
    const std::size_t at = info.find("cmdstat_scan:");
    if (at == std::string::npos) return 0;
    const std::size_t value = info.find("usec_per_call=", at);
    return value == std::string::npos ? 0 : std::strtod(info.c_str() + value + 14, nullptr);
}

void ResetServerStatistics(const std::string& address) {
    auto session = redis::OpenServerSession(address, redis::InlineExecutor()).Get();
    session->SelectServer(address).Execute("CONFIG", {"RESETSTAT"});
    session->Close();
}

// The enumeration's floor: the same SCAN requests one after the other from
// a client that does nothing but find each reply's end and its cursor.
std::pair<double, std::size_t> MinimalScanMs(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::exit(1);
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string reply;
    std::vector<char> chunk(1 << 16);
    std::string cursor = "0";
    std::size_t pages = 0;
    const Clock::time_point start = Clock::now();
    do {
        const std::string request = "*4\r\n$4\r\nSCAN\r\n$" + std::to_string(cursor.size()) + "\r\n" + cursor +
                                    "\r\n$5\r\nCOUNT\r\n$3\r\n250\r\n";
        if (::send(s, request.data(), request.size(), 0) < 0) std::exit(1);
        reply.clear();
        // *2 $n cursor *m, then m bulk strings: complete once the last one's end is in.
        for (;;) {
            const ssize_t n = ::recv(s, chunk.data(), chunk.size(), 0);
            if (n <= 0) std::exit(1);
            reply.append(chunk.data(), static_cast<std::size_t>(n));
            const auto line = [&](std::size_t& at) -> long {
                const std::size_t end = reply.find("\r\n", at);
                if (end == std::string::npos) return -2;
                const long value = std::strtol(reply.c_str() + at + 1, nullptr, 10);
                at = end + 2;
                return value;
            };
            std::size_t at = 0;
            if (line(at) == -2) continue;
            const long length = line(at);
            if (length < 0 || reply.size() < at + length + 2) continue;
            const std::string next = reply.substr(at, static_cast<std::size_t>(length));
            at += static_cast<std::size_t>(length) + 2;
            long count = line(at);
            bool whole = count >= 0;
            for (; whole && count > 0; --count) {
                const long size = line(at);
                at += static_cast<std::size_t>(size) + 2;
                whole = size >= 0 && at <= reply.size();
            }
            if (!whole) continue;
            cursor = next;
            ++pages;
            break;
        }
    } while (cursor != "0");
    const double ms = Milliseconds(Clock::now() - start);
    ::close(s);
    return {ms, pages};
}

int RunFirstRow(int rounds) {
    const char* port = std::getenv("CORVANE_REDIS_PORT");
    if (port == nullptr) {
        std::fprintf(stderr, "bench_rows: CORVANE_REDIS_PORT names no server\n");
        return 2;
    }
    const std::string address = std::string("127.0.0.1:") + port;
    bench::BenchPanel panel(address, u"Set the server address");
    FirstRow(panel);  // warm: the first connect, ICU's collator, the heap
    std::vector<double> firstRow, pages, tail, floor, serverScan;
    std::size_t scans = 0;
    for (int round = 0; round < rounds; ++round) {
        ResetServerStatistics(address);
        firstRow.push_back(FirstRow(panel));
        serverScan.push_back(ServerScanMicroseconds(address));
        const bench::ClientListing client = bench::EnumerateAndOrder(address, panel.Culture());
        pages.push_back(client.pagesMs);
        tail.push_back(client.tailMs);
        const auto [ms, count] = MinimalScanMs(std::atoi(port));
        floor.push_back(ms);
        scans = count;
    }
    std::printf(
        "first_row_ms=%.0f pages_ms=%.0f order_after_pages_ms=%.0f minimal_scan_ms=%.0f scan_pages=%zu "
        "server_us_per_scan=%.0f\n",
        Median(firstRow), Median(pages), Median(tail), Median(floor), scans, Median(serverScan));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const int rounds = std::getenv("CORVANE_BENCH_ROUNDS") ? std::atoi(std::getenv("CORVANE_BENCH_ROUNDS")) : 3;
    if (what == "heap") return RunHeap(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000);
    if (what == "order") return RunOrder(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000, rounds);
    if (what == "first-row") return RunFirstRow(rounds);
    std::fprintf(stderr, "usage: bench_rows heap ROWS | order KEYS | first-row\n");
    return 2;
}
