#include "support/BenchPanel.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "base/Utf.h"
#include "browser/EnumeratedKeys.h"
#include "browser/KeyOrdering.h"
#include "framework/MenuTable.h"
#include "host/NppMessages.h"
#include "redis/ServerSession.h"
#include "support/Measures.h"
#include "toolkit/Parallel.h"

namespace bench {
namespace {

void Nothing() {}

}  // namespace

void* CallocHeap::Allocate(std::size_t bytes) {
    void* block = std::calloc(1, bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void CallocHeap::Free(void* block) noexcept { std::free(block); }

void ExpectedDialogs::ShowMessage(const std::u16string& text, const std::u16string&, platform::MessageIcon,
                                  platform::MessageOwner) {
    if (!expected_.empty() && text == expected_) return;
    std::fprintf(stderr, "bench: the press showed: %s\n", base::Utf16ToUtf8(text).c_str());
    std::exit(1);
}

BenchPanel::BenchPanel(std::string address, std::u16string expectedBox)
    : address_(std::move(address)), dialogs_(std::move(expectedBox)) {
    platform::Service<platform::NativeHeap>::Install(&heap_);
    platform::Service<platform::Dialogs>::Install(&dialogs_);
    platform::Service<platform::Culture>::Install(&culture_);
    platform::Service<platform::FileSystem>::Install(&files_);
    platform::Service<redis::TransportFactory>::Install(&transports_);
    framework::MenuTable::Instance().AddCommand(u"Show dialog", Nothing, {}, false);
    // Named as the editor names it, ending with a separator, so the settings file lands inside.
    editor_.AnswerText(host::NPPM_GETPLUGINSCONFIGDIR, folder_.Text());
    panel_ = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
    panel_->TxtRedisServer.SetText(base::Utf8ToUtf16(address_));
}

BenchPanel::~BenchPanel() { panel_.reset(); }

void BenchPanel::ConnectUntil(const std::function<bool()>& done) {
    ui_.Click(panel_->BtnConnect);
    while (!done()) ui_.Queue().WaitAndRunOne(std::chrono::seconds(1));
}

ClientListing EnumerateAndOrder(const std::string& address, const platform::Culture& culture) {
    auto session = redis::OpenServerSession(address, redis::InlineExecutor()).Get();
    redis::Server server = session->SelectServer(address);
    const Clock::time_point start = Clock::now();
    browser::EnumeratedKeys enumerated;
    browser::KeyOrdering ordering(culture, toolkit::WorkerThreads());
    {
        redis::KeySequence sequence = server.Keys(session->DefaultDatabase().Number(), 250);
        while (const std::optional<redis::KeyPage> page = sequence.NextPage().Get()) {
            enumerated.Add(*page);
            ordering.Add(enumerated);
        }
    }
    const Clock::time_point paged = Clock::now();
    browser::OrderedKeys keys = ordering.Finish(std::move(enumerated), redis::InlineExecutor()).Get();
    const Clock::time_point ordered = Clock::now();
    session->Close();
    return {Milliseconds(paged - start), Milliseconds(ordered - paged), std::move(keys)};
}

}  // namespace bench
