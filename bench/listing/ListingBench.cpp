// Time and memory of "Connect": a press of the panel's button with the
// headless toolkit, the bench's thread playing the UI thread, until every key
// of the server at CORVANE_REDIS_PORT has its row. Beside it the same
// questions asked by the bare client, one key after the other as the panel
// asks them. run-listing-bench fills the server and prints the figures beside
// redis-benchmark's round trip.
//   bench_listing ROUNDS   (prints one line of name=value figures)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "browser/EnumeratedKeys.h"
#include "browser/Form1.h"
#include "browser/KeyOrder.h"
#include "fakes/FakeEditor.h"
#include "framework/MenuTable.h"
#include "host/NppMessages.h"
#include "platform/Dialogs.h"
#include "platform/NativeHeap.h"
#include "posix/IcuCulture.h"
#include "posix/PosixFileSystem.h"
#include "posix/SocketTransport.h"
#include "redis/ServerSession.h"
#include "settings/TemporaryFolder.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

class CallocHeap : public platform::NativeHeap {
public:
    void* Allocate(std::size_t bytes) override {
        void* block = std::calloc(1, bytes);
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    void Free(void* block) noexcept override { std::free(block); }
};

// A listing that shows a box has failed: the figures would mean nothing.
class FailingDialogs : public platform::Dialogs {
public:
    void ShowMessage(const std::u16string& text, const std::u16string&, platform::MessageIcon,
                     platform::MessageOwner) override {
        std::fprintf(stderr, "bench_listing: the listing failed: %s\n", base::Utf16ToUtf8(text).c_str());
        std::exit(1);
    }
};

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// CPU time (user and system) of the calling thread, or of the whole process.
double CpuMicroseconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct Listing {
    double total;       // from the press to the last row, microseconds
    double firstRow;    // from the press to the first row: connect, every page, the order, one key
    double uiCpu;       // CPU time of the UI thread meanwhile
    double processCpu;  // CPU time of every thread meanwhile (the client's own, redis-server not)
    std::size_t rows;
    std::size_t bytes;  // heap held by the table's rows afterwards
};

class World {
public:
    explicit World(std::string address) : address_(std::move(address)) {
        platform::Service<platform::NativeHeap>::Install(&heap_);
        platform::Service<platform::Dialogs>::Install(&dialogs_);
        platform::Service<platform::Culture>::Install(&culture_);
        platform::Service<platform::FileSystem>::Install(&files_);
        platform::Service<redis::TransportFactory>::Install(&transports_);
        framework::MenuTable::Instance().AddCommand(
            u"Show dialog", [] {}, {}, false);
        // Named as the editor names it, ending with a separator, so the settings file lands inside.
        editor_.AnswerText(host::NPPM_GETPLUGINSCONFIGDIR, folder_.Text());
        panel_ = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
        panel_->TxtRedisServer.SetText(base::Utf8ToUtf16(address_));
        auto session = redis::OpenServerSession(address_, redis::InlineExecutor()).Get();
        keys_ = static_cast<std::size_t>(session->SelectServer(address_).Execute("DBSIZE", {}).Integer());
        session->Close();
    }
    ~World() { panel_.reset(); }

    Listing List() {
        toolkit::GridModel& table = panel_->dataGridView1.Model();
        table.ClearRows();
        const std::size_t before = HeapInUse();
        const double uiCpu = CpuMicroseconds(RUSAGE_THREAD);
        const double processCpu = CpuMicroseconds(RUSAGE_SELF);
        const Clock::time_point start = Clock::now();
        ui_.Click(panel_->BtnConnect);
        std::optional<Clock::time_point> firstRow;
        // The last row, the closing of the session and the Load step come
        // in one stretch: with every row in, the run is over.
        while (table.RowCount() < keys_) {
            ui_.Queue().WaitAndRunOne(std::chrono::seconds(1));
            if (!firstRow && table.RowCount() > 0) firstRow = Clock::now();
        }
        const Clock::time_point end = Clock::now();
        return {Microseconds(end - start),
                Microseconds(*firstRow - start),
                CpuMicroseconds(RUSAGE_THREAD) - uiCpu,
                CpuMicroseconds(RUSAGE_SELF) - processCpu,
                table.RowCount(),
                HeapInUse() - before};
    }

    // The listing's parts without the panel: every page, the order, then the
    // same questions, one key after the other, from the bare client.
    struct Parts {
        double pages;   // milliseconds
        double order;   // milliseconds
        double perKey;  // microseconds
    };
    Parts ClientOnly() {
        auto session = redis::OpenServerSession(address_, redis::InlineExecutor()).Get();
        auto server = session->SelectServer(address_);
        auto database = session->DefaultDatabase();
        const Clock::time_point start = Clock::now();
        std::vector<redis::Bytes> keys;
        auto sequence = server.Keys(database.Number(), 250);
        browser::EnumeratedKeys enumerated;
        while (const auto page = sequence.NextPage().Get()) enumerated.Add(*page);
        keys = std::move(enumerated).Take();
        const Clock::time_point paged = Clock::now();
        keys = browser::InKeyOrder(std::move(keys), culture_);
        const Clock::time_point ordered = Clock::now();
        for (const redis::Bytes& key : keys) {
            server.Execute("MEMORY", {"USAGE", key});
            database.KeyExpireTimeAsync(key).Get();
        }
        const double perKey = Microseconds(Clock::now() - ordered) / static_cast<double>(keys.size());
        session->Close();
        return {Microseconds(paged - start) / 1000, Microseconds(ordered - paged) / 1000, perKey};
    }

private:
    std::string address_;
    std::size_t keys_ = 0;
    CallocHeap heap_;
    FailingDialogs dialogs_;
    posix::IcuCulture culture_{"en-US"};
    posix::PosixFileSystem files_;
    posix::SocketTransportFactory transports_;
    settings_test::TemporaryFolder folder_;
    fakes::FakeEditor editor_;
    toolkit::headless::HeadlessBackend ui_;
    std::unique_ptr<browser::Form1> panel_;
};

}  // namespace

int main(int argc, char** argv) {
    const char* port = std::getenv("CORVANE_REDIS_PORT");
    if (port == nullptr) {
        std::fprintf(stderr, "bench_listing: CORVANE_REDIS_PORT names no server\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    World world(std::string("127.0.0.1:") + port);
    world.List();  // warm: the first connect, ICU's collator, the heap
    std::vector<double> perKey, steadyPerKey, firstRow, uiCpu, processCpu, pages, order, client, bytesPerRow;
    std::size_t rows = 0;
    for (int round = 0; round < rounds; ++round) {
        const Listing listing = world.List();
        rows = listing.rows;
        perKey.push_back(listing.total / static_cast<double>(rows));
        steadyPerKey.push_back((listing.total - listing.firstRow) / static_cast<double>(rows - 1));
        firstRow.push_back(listing.firstRow / 1000);
        uiCpu.push_back(listing.uiCpu / static_cast<double>(rows));
        processCpu.push_back(listing.processCpu / static_cast<double>(rows));
        bytesPerRow.push_back(static_cast<double>(listing.bytes) / static_cast<double>(rows));
        const World::Parts parts = world.ClientOnly();
        pages.push_back(parts.pages);
        order.push_back(parts.order);
        client.push_back(parts.perKey);
    }
    std::printf(
        "rows=%zu listing_us_per_key=%.2f steady_us_per_key=%.2f first_row_ms=%.1f ui_cpu_us_per_key=%.2f "
        "cpu_us_per_key=%.2f pages_ms=%.1f order_ms=%.1f client_us_per_key=%.2f bytes_per_row=%.0f\n",
        rows, Median(perKey), Median(steadyPerKey), Median(firstRow), Median(uiCpu), Median(processCpu), Median(pages),
        Median(order), Median(client), Median(bytesPerRow));
    return 0;
}
