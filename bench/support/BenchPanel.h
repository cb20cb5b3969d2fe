// The key browser panel in a headless world against a real server, the
// bench's thread playing the UI thread; and the listing's parts from the
// bare client, without the panel.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/Form1.h"
#include "browser/KeyOrder.h"
#include "fakes/FakeEditor.h"
#include "platform/Dialogs.h"
#include "platform/NativeHeap.h"
#include "posix/IcuCulture.h"
#include "posix/PosixFileSystem.h"
#include "posix/SocketTransport.h"
#include "settings/TemporaryFolder.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace bench {

// The panel's heap, from malloc, so that the process's heap counts it.
class CallocHeap : public platform::NativeHeap {
public:
    void* Allocate(std::size_t bytes) override;
    void Free(void* block) noexcept override;
};

// A box that is not expected means the press failed: the figures would
// mean nothing, so the bench stops with the box's text.
class ExpectedDialogs : public platform::Dialogs {
public:
    explicit ExpectedDialogs(std::u16string expected = {}) : expected_(std::move(expected)) {}
    void ShowMessage(const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon,
                     platform::MessageOwner owner) override;

private:
    std::u16string expected_;
};

// The panel with its services installed, the address box holding `address`.
class BenchPanel {
public:
    explicit BenchPanel(std::string address, std::u16string expectedBox = {});
    ~BenchPanel();

    browser::Form1& Panel() { return *panel_; }
    toolkit::GridModel& Table() { return panel_->dataGridView1.Model(); }
    toolkit::headless::HeadlessBackend& Ui() { return ui_; }
    const platform::Culture& Culture() const { return culture_; }
    const std::string& Address() const { return address_; }
    // Clicks "Connect" and runs the UI thread's queue until `done` holds after a piece.
    void ConnectUntil(const std::function<bool()>& done);

private:
    std::string address_;
    CallocHeap heap_;
    ExpectedDialogs dialogs_;
    posix::IcuCulture culture_{"en-US"};
    posix::PosixFileSystem files_;
    posix::SocketTransportFactory transports_;
    settings_test::TemporaryFolder folder_;
    fakes::FakeEditor editor_;
    toolkit::headless::HeadlessBackend ui_;
    std::unique_ptr<browser::Form1> panel_;
};

// The listing's enumeration and order from the bare client, as the panel
// makes them (the sort keys of each page while the next is on its way).
struct ClientListing {
    double pagesMs;  // the whole enumeration
    double tailMs;   // the order once the last page was in
    browser::OrderedKeys keys;
};
ClientListing EnumerateAndOrder(const std::string& address, const platform::Culture& culture);

}  // namespace bench
