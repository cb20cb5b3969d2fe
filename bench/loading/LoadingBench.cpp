// "Load" of values of 1, 10 and 100 MB, over TCP and over TLS: the time from
// the press to the value's SCI_ADDTEXT and the peak memory the press takes,
// beside `redis-cli --raw GET` (with --tls for TLS) of the same key into
// /dev/null, measured in turns over several rounds of the same run; medians
// are printed. run-loading-bench starts one server with both ports and passes
// CORVANE_REDIS_PORT, CORVANE_REDIS_TLS_PORT and CORVANE_TLS_CA (the
// authority that redis-cli trusts; the client trusts what SSL_CERT_FILE names).
// Without a TLS port only TCP is measured.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "base/Utf.h"
#include "browser/DocumentBytes.h"
#include "browser/Form1.h"
#include "browser/RedisKey.h"
#include "framework/MenuTable.h"
#include "platform/Dialogs.h"
#include "platform/NativeHeap.h"
#include "posix/IcuCodePages.h"
#include "posix/IcuCulture.h"
#include "posix/OpenSslTls.h"
#include "posix/PosixFileSystem.h"
#include "posix/SocketTransport.h"
#include "redis/ServerSession.h"
#include "settings/TemporaryFolder.h"
#include "support/BenchPanel.h"
#include "toolkit/headless/HeadlessBackend.h"

extern char** environ;

namespace {

void Nothing() {}

using bench::BenchEditor;
using bench::CallocHeap;
using Clock = std::chrono::steady_clock;
constexpr std::size_t kMegabyte = 1024 * 1024;

// Text lines with one two-byte character each, as a document might hold.
std::string SampleValue(std::size_t bytes) {
    const std::string line = "Lorem ipsum dolor sit amet, caf\xC3\xA9 au lait, consectetur adipiscing elit.\n";
    std::string value;
    value.reserve(bytes + line.size());
    while (value.size() < bytes) value += line;
    value.resize(bytes);
    return value;
}

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == std::string(field) + ":") {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    throw std::runtime_error(std::string("no ") + field + " in /proc/self/status");
}

// The resident high-water mark starts again from the current size.
void ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
    double milliseconds;
    long peakKilobytes;  // above what was resident before
};

class LoadingWorld {
public:
    LoadingWorld() : editor_(folder_.Text(), 65001) {
        platform::Service<platform::NativeHeap>::Install(&heap_);
        platform::Service<platform::Dialogs>::Install(&dialogs_);
        platform::Service<platform::Culture>::Install(&culture_);
        platform::Service<platform::FileSystem>::Install(&files_);
        platform::Service<platform::CodePages>::Install(&codePages_);
        platform::Service<redis::TransportFactory>::Install(&transports_);
        platform::Service<redis::TlsProvider>::Install(&tls_);
        framework::MenuTable::Instance().AddCommand(u"Show dialog", Nothing, {}, false);
        panel_ = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
        panel_->BtnLoadKey.SetEnabled(true);
    }

    void UseAddress(const std::string& address) { panel_->TxtRedisServer.SetText(base::Utf8ToUtf16(address)); }
    ~LoadingWorld() { panel_.reset(); }

    // The table holds this one key, as after a listing that found it.
    void ListKey(const std::string& name) {
        panel_->dataGridView1.Model().ClearRows();
        auto key = std::make_shared<const browser::RedisKey>(name, std::nullopt, u"");
        panel_->dataGridView1.Model().AddRow({*key->Key(), {}, u"", toolkit::CellObject(key)});
    }

    Run Press(std::size_t expectedBytes) {
        editor_.Reset();
        ResetPeakMemory();
        const long before = StatusKilobytes("VmRSS");
        const Clock::time_point pressed = Clock::now();
        ui_.Click(panel_->BtnLoadKey);
        while (!editor_.Inserted()) ui_.Queue().WaitAndRunOne(std::chrono::milliseconds(100));
        ui_.Queue().RunPending();  // the session's closing
        const BenchEditor::Insertion inserted = *editor_.Inserted();
        if (inserted.bytes != expectedBytes || !inserted.terminated)
            throw std::runtime_error("the document got " + std::to_string(inserted.bytes) + " bytes");
        return {Milliseconds(inserted.at - pressed), StatusKilobytes("VmHWM") - before};
    }

private:
    settings_test::TemporaryFolder folder_;  // where the panel's settings file goes
    CallocHeap heap_;
    bench::ExpectedDialogs dialogs_;  // none: a box means the press failed
    posix::IcuCulture culture_{"en-US"};
    posix::PosixFileSystem files_;
    posix::IcuCodePages codePages_{1252};
    posix::SocketTransportFactory transports_;
    posix::OpenSslTlsProvider tls_;
    BenchEditor editor_;
    toolkit::headless::HeadlessBackend ui_;
    std::unique_ptr<browser::Form1> panel_;
};

// How a run reaches the server: the client's address text, and redis-cli's options.
struct Transport {
    const char* name;
    std::string address;
    std::vector<std::string> cliOptions;
};

// redis-cli --raw GET key > /dev/null: its wall time and its peak resident size.
Run RedisCliGet(const Transport& transport, const std::string& key) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {"redis-cli"};
    words.insert(words.end(), transport.cliOptions.begin(), transport.cliOptions.end());
    words.insert(words.end(), {"--raw", "GET", key});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const Clock::time_point started = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "redis-cli", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start redis-cli");
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const Clock::time_point ended = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("redis-cli failed");
    return {Milliseconds(ended - started), usage.ru_maxrss};
}

// The client's GET alone, on a session that is already open.
double GetMilliseconds(redis::Database& database, const std::string& key, std::size_t expectedBytes) {
    const Clock::time_point started = Clock::now();
    const std::optional<redis::Bytes> value = database.StringGetAsync(key).Get();
    const Clock::time_point ended = Clock::now();
    if (!value || value->size() != expectedBytes) throw std::runtime_error("GET gave another value");
    return Milliseconds(ended - started);
}

// Converting alone, as the press does it once the reply is in.
double ConversionMilliseconds(const std::string& value) {
    const Clock::time_point started = Clock::now();
    const std::string bytes = browser::DocumentBytes(base::Utf8ToUtf16(value), 65001);
    const Clock::time_point ended = Clock::now();
    if (bytes.size() != value.size()) throw std::runtime_error("the conversion changed the value");
    return Milliseconds(ended - started);
}

std::string Environment(const char* name, const char* otherwise = "") {
    const char* value = std::getenv(name);
    return value != nullptr ? value : otherwise;
}

}  // namespace

int main() {
    // Large blocks come from the system and go back to it when freed, so that
    // the resident size shows each press's own peak, not blocks kept from the last.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const std::string port = Environment("CORVANE_REDIS_PORT", "6379");
    const std::string tlsPort = Environment("CORVANE_REDIS_TLS_PORT");
    std::vector<Transport> transports = {{"TCP", "127.0.0.1:" + port, {"-p", port}}};
    if (!tlsPort.empty()) {
        transports.push_back({"TLS",
                              "127.0.0.1:" + tlsPort + ",ssl=true",
                              {"-p", tlsPort, "--tls", "--cacert", Environment("CORVANE_TLS_CA")}});
    }
    const int rounds = std::max(1, std::atoi(Environment("CORVANE_BENCH_ROUNDS", "5").c_str()));
    try {
        LoadingWorld world;
        auto session = redis::OpenServerSession(transports[0].address, redis::InlineExecutor()).Get();
        redis::Server server = session->SelectServer(transports[0].address);
        server.Execute("SET", {"bench:loading:tiny", "x"});
        std::vector<long> cliBaselines;
        for (const Transport& transport : transports)
            cliBaselines.push_back(RedisCliGet(transport, "bench:loading:tiny").peakKilobytes);

        std::printf("%-8s %-4s %14s %12s %12s %16s %7s %20s %10s\n", "value", "", "press to text", "client GET",
                    "converting", "redis-cli --raw", "ratio", "peak bytes per byte", "redis-cli");
        for (const std::size_t megabytes : {1u, 10u, 100u}) {
            const std::size_t bytes = megabytes * kMegabyte;
            const std::string key = "bench:loading:" + std::to_string(megabytes) + "MB";
            std::string value = SampleValue(bytes);
            server.Execute("SET", {key, value});
            const double converting = ConversionMilliseconds(value);
            std::string().swap(value);
            world.ListKey(key);
            for (std::size_t t = 0; t < transports.size(); ++t) {
                const Transport& transport = transports[t];
                world.UseAddress(transport.address);
                auto measured = redis::OpenServerSession(transport.address, redis::InlineExecutor()).Get();
                redis::Database database = measured->DefaultDatabase();
                world.Press(bytes);  // warm-up: the server's and our first touch of the value
                std::vector<double> ours, gets, theirs, ratios, ourPeaks, theirPeaks;
                for (int round = 0; round < rounds; ++round) {
                    const Run mine = world.Press(bytes);
                    const Run cli = RedisCliGet(transport, key);
                    gets.push_back(GetMilliseconds(database, key, bytes));
                    ours.push_back(mine.milliseconds);
                    theirs.push_back(cli.milliseconds);
                    ratios.push_back(mine.milliseconds / cli.milliseconds);
                    ourPeaks.push_back(mine.peakKilobytes * 1024.0 / static_cast<double>(bytes));
                    theirPeaks.push_back((cli.peakKilobytes - cliBaselines[t]) * 1024.0 / static_cast<double>(bytes));
                }
                measured->Close();
                std::printf("%5zu MB %-4s %11.1f ms %9.1f ms %9.1f ms %13.1f ms %7.2f %20.2f %10.2f\n", megabytes,
                            transport.name, Median(ours), Median(gets), converting, Median(theirs), Median(ratios),
                            Median(ourPeaks), Median(theirPeaks));
            }
            server.Execute("DEL", {key});
        }
        server.Execute("DEL", {"bench:loading:tiny"});
        session->Close();
        std::printf(
            "(medians of %d rounds; code page 65001; peak resident memory above the start of each run;"
            " redis-cli with --tls on the TLS rows)\n",
            rounds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_loading: %s\n", e.what());
        return 1;
    }
    return 0;
}
