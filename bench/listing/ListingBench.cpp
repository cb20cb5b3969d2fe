// Time and memory of "Connect": a press of the panel's button with the
// headless toolkit, the bench's thread playing the UI thread, until every key
// of the server at CORVANE_REDIS_PORT has its row. Beside it the same
// questions asked by the bare client, one key after the other as the panel
// asks them. run-listing-bench fills the server and prints the figures beside
// redis-benchmark's round trip.
//   bench_listing ROUNDS   (prints one line of name=value figures)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "redis/ServerSession.h"
#include "support/BenchPanel.h"
#include "support/Measures.h"

namespace {

using bench::Clock;

struct Listing {
    double total;       // from the press to the last row, microseconds
    double firstRow;    // from the press to the first row: connect, every page, the order, one key
    double uiCpu;       // CPU time of the UI thread meanwhile
    double processCpu;  // CPU time of every thread meanwhile (the client's own, redis-server not)
    std::size_t rows;
    std::size_t bytes;  // heap held by the table's rows afterwards
};

std::size_t KeysOnTheServer(const std::string& address) {
    auto session = redis::OpenServerSession(address, redis::InlineExecutor()).Get();
    const auto keys = static_cast<std::size_t>(session->SelectServer(address).Execute("DBSIZE", {}).Integer());
    session->Close();
    return keys;
}

Listing List(bench::BenchPanel& panel, std::size_t keys) {
    toolkit::GridModel& table = panel.Table();
    table.ClearRows();
    const std::size_t before = bench::HeapInUse();
    const double uiCpu = bench::CpuMicroseconds(RUSAGE_THREAD);
    const double processCpu = bench::CpuMicroseconds(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> firstRow;
    // The last row, the closing of the session and the Load step come in one
    // stretch: with every row in, the run is over.
    panel.ConnectUntil([&] {
        if (!firstRow && table.RowCount() > 0) firstRow = Clock::now();
        return table.RowCount() >= keys;
    });
    const Clock::time_point end = Clock::now();
    return {bench::Microseconds(end - start),
            bench::Microseconds(*firstRow - start),
            bench::CpuMicroseconds(RUSAGE_THREAD) - uiCpu,
            bench::CpuMicroseconds(RUSAGE_SELF) - processCpu,
            table.RowCount(),
            bench::HeapInUse() - before};
}

// The listing's parts without the panel: every page and the order, then the
// same questions, one key after the other, from the bare client.
struct Parts {
    double pages;   // milliseconds
    double order;   // milliseconds after the last page
    double perKey;  // microseconds
};

Parts ClientOnly(const std::string& address, const platform::Culture& culture) {
    const bench::ClientListing listing = bench::EnumerateAndOrder(address, culture);
    auto session = redis::OpenServerSession(address, redis::InlineExecutor()).Get();
    redis::Server server = session->SelectServer(address);
    redis::Database database = session->DefaultDatabase();
    const Clock::time_point start = Clock::now();
    for (const redis::Bytes& key : listing.keys) {
        server.Execute("MEMORY", {"USAGE", key});
        database.KeyExpireTimeAsync(key).Get();
    }
    const double perKey = bench::Microseconds(Clock::now() - start) / static_cast<double>(listing.keys.size());
    session->Close();
    return {listing.pagesMs, listing.tailMs, perKey};
}

}  // namespace

int main(int argc, char** argv) {
    const char* port = std::getenv("CORVANE_REDIS_PORT");
    if (port == nullptr) {
        std::fprintf(stderr, "bench_listing: CORVANE_REDIS_PORT names no server\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::string address = std::string("127.0.0.1:") + port;
    bench::BenchPanel panel(address);
    const std::size_t keys = KeysOnTheServer(address);
    // Warm (the first connect, ICU's collator, the heap), but for a listing
    // so long that what warming does is lost in it.
    if (keys <= 100000) List(panel, keys);
    std::vector<double> perKey, steadyPerKey, firstRow, uiCpu, processCpu, pages, order, client, bytesPerRow;
    std::size_t rows = 0;
    for (int round = 0; round < rounds; ++round) {
        const Listing listing = List(panel, keys);
        rows = listing.rows;
        perKey.push_back(listing.total / static_cast<double>(rows));
        steadyPerKey.push_back((listing.total - listing.firstRow) / static_cast<double>(rows - 1));
        firstRow.push_back(listing.firstRow / 1000);
        uiCpu.push_back(listing.uiCpu / static_cast<double>(rows));
        processCpu.push_back(listing.processCpu / static_cast<double>(rows));
        bytesPerRow.push_back(static_cast<double>(listing.bytes) / static_cast<double>(rows));
        const Parts parts = ClientOnly(address, panel.Culture());
        pages.push_back(parts.pages);
        order.push_back(parts.order);
        client.push_back(parts.perKey);
    }
    using bench::Median;
    std::printf(
        "rows=%zu listing_us_per_key=%.2f steady_us_per_key=%.2f first_row_ms=%.1f ui_cpu_us_per_key=%.2f "
        "cpu_us_per_key=%.2f pages_ms=%.1f order_ms=%.1f client_us_per_key=%.2f bytes_per_row=%.0f\n",
        rows, Median(perKey), Median(steadyPerKey), Median(firstRow), Median(uiCpu), Median(processCpu), Median(pages),
        Median(order), Median(client), Median(bytesPerRow));
    return 0;
}
