// The key table's rows and the listing's order at scale:
//   bench_rows heap ROWS      heap each row of the key table holds beyond its
//                             key's own bytes, rows made as "Connect" makes them
//   bench_rows order KEYS     the listing's order alone, on several key shapes
//   bench_rows first-row      press to first row of "Connect" on the server at
//                             CORVANE_REDIS_PORT, split into its parts
// Each prints one line of name=value figures (medians over the rounds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <optional>
#include <random>
#include <stdlib.h>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "browser/EnumeratedKeys.h"
#include "browser/Form1.h"
#include "browser/KeyOrder.h"
#include "browser/KeyRow.h"
#include "browser/RedisKey.h"
#include "browser/SizeText.h"
#include "fakes/FakeEditor.h"
#include "framework/MenuTable.h"
#include "host/NppMessages.h"
#include "platform/Dialogs.h"
#include "platform/NativeHeap.h"
#include "posix/IcuCulture.h"
#include "posix/PosixFileSystem.h"
#include "posix/SocketTransport.h"
#include "redis/ServerSession.h"
#include "toolkit/GridModel.h"
#include "toolkit/Parallel.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

using Clock = std::chrono::steady_clock;
using Keys = std::vector<std::string>;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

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
        Keys copy = keys;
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
        count, toolkit::WorkerThreads(), numbered.total, mixed.total, prefixed.total, numbered.sortKeys,
        numbered.order, mixed.sortKeys, mixed.order, prefixed.sortKeys, prefixed.order);
    return 0;
}

// ---- press to first row -------------------------------------------------

class CallocHeap : public platform::NativeHeap {
public:
    void* Allocate(std::size_t bytes) override {
        void* block = std::calloc(1, bytes);
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    void Free(void* block) noexcept override { std::free(block); }
};

// The press that ends a measured run shows "Set the server address"; any
// other box means the listing failed.
class Dialogs : public platform::Dialogs {
public:
    void ShowMessage(const std::u16string& text, const std::u16string&, platform::MessageIcon,
                     platform::MessageOwner) override {
        if (text == u"Set the server address") return;
        std::fprintf(stderr, "bench_rows: the listing failed: %s\n", base::Utf16ToUtf8(text).c_str());
        std::exit(1);
    }
};

class Panel {
public:
    explicit Panel(std::string address) : address_(std::move(address)) {
        platform::Service<platform::NativeHeap>::Install(&heap_);
        platform::Service<platform::Dialogs>::Install(&dialogs_);
        platform::Service<platform::Culture>::Install(&culture_);
        platform::Service<platform::FileSystem>::Install(&files_);
        platform::Service<redis::TransportFactory>::Install(&transports_);
        framework::MenuTable::Instance().AddCommand(
            u"Show dialog", [] {}, {}, false);
        char folder[] = "/tmp/corvane-rows-bench-XXXXXX";
        folder_ = ::mkdtemp(folder);
        editor_.AnswerText(host::NPPM_GETPLUGINSCONFIGDIR, base::Utf8ToUtf16(folder_));
        panel_ = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
    }
    ~Panel() {
        panel_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Milliseconds from the press to the first row; the run is then superseded
    // by a press with an empty address, so it asks nothing more.
    double FirstRow() {
        toolkit::GridModel& table = panel_->dataGridView1.Model();
        panel_->TxtRedisServer.SetText(base::Utf8ToUtf16(address_));
        const Clock::time_point start = Clock::now();
        ui_.Click(panel_->BtnConnect);
        while (table.RowCount() == 0) ui_.Queue().WaitAndRunOne(std::chrono::seconds(1));
        const double ms = Milliseconds(Clock::now() - start);
        panel_->TxtRedisServer.SetText(u"");
        ui_.Click(panel_->BtnConnect);
        ui_.Queue().WaitAndRunOne(std::chrono::seconds(5));  // the old run resumes, closes and ends
        return ms;
    }

    // The enumeration and the order alone, from the bare client.
    std::pair<double, double> PagesAndOrder() {
        auto session = redis::OpenServerSession(address_, redis::InlineExecutor()).Get();
        auto server = session->SelectServer(address_);
        const Clock::time_point start = Clock::now();
        Keys keys;
        auto sequence = server.Keys(session->DefaultDatabase().Number(), 250);
        browser::EnumeratedKeys enumerated;
        while (const auto page = sequence.NextPage().Get()) enumerated.Add(*page);
        keys = std::move(enumerated).Take();
        const Clock::time_point paged = Clock::now();
        keys = browser::InKeyOrder(std::move(keys), culture_);
        const Clock::time_point ordered = Clock::now();
        session->Close();
        return {Milliseconds(paged - start), Milliseconds(ordered - paged)};
    }

private:
    std::string address_;
    CallocHeap heap_;
    Dialogs dialogs_;
    posix::IcuCulture culture_{"en-US"};
    posix::PosixFileSystem files_;
    posix::SocketTransportFactory transports_;
    std::string folder_;
    fakes::FakeEditor editor_;
    toolkit::headless::HeadlessBackend ui_;
    std::unique_ptr<browser::Form1> panel_;
};

int RunFirstRow(int rounds) {
    const char* port = std::getenv("CORVANE_REDIS_PORT");
    if (port == nullptr) {
        std::fprintf(stderr, "bench_rows: CORVANE_REDIS_PORT names no server\n");
        return 2;
    }
    Panel panel(std::string("127.0.0.1:") + port);
    panel.FirstRow();  // warm: the first connect, ICU's collator, the heap
    std::vector<double> firstRow, pages, order;
    for (int round = 0; round < rounds; ++round) {
        firstRow.push_back(panel.FirstRow());
        const auto [p, o] = panel.PagesAndOrder();
        pages.push_back(p);
        order.push_back(o);
    }
    std::printf("first_row_ms=%.0f pages_ms=%.0f order_ms=%.0f\n", Median(firstRow), Median(pages), Median(order));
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
