// The key browser panel in its world for the listing's tests, with the
// headless toolkit's queue run by the test as the UI thread, a real culture
// unless the test picks another, and the Redis client's socket transport.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/Form1.h"
#include "browser/RedisKey.h"
#include "platform/Culture.h"
#include "platform/Service.h"
#include "posix/SocketTransport.h"
#include "support/panel/PanelWorld.h"
#include "support/redis/Loopback.h"

namespace listing_test {

class ListingTest : public panel_test::PanelWorld {
protected:
    ListingTest();
    ~ListingTest() override;

    // The culture the run finds current: ICU's of that name, or one of the test's.
    void UseCulture(std::string_view localeName);
    void UseCulture(std::unique_ptr<platform::Culture> culture);

    // Puts the address into the box and clicks "Connect" as the user does.
    void PressConnect(const std::u16string& address);
    // Runs the UI thread's posted work one item at a time until done() holds
    // between two items, when the runs are suspended or over. Fails the test
    // after longer than the client's longest wait.
    void RunUntil(const std::function<bool()>& done);

    toolkit::GridModel& Table() { return panel->dataGridView1.Model(); }
    // The text that each row shows in the column.
    std::vector<std::u16string> Column(std::size_t column);
    // The object behind each row.
    std::vector<std::shared_ptr<const browser::RedisKey>> RowObjects();
    // The one box shown since the last call: its text, after checking that it
    // is the listing's own (caption "Corvane", no icon, owned by the active window).
    std::u16string TheMessage();

    std::unique_ptr<platform::Culture> culture;
    std::optional<platform::ScopedService<platform::Culture>> cultureService;
    posix::SocketTransportFactory transports;
    platform::ScopedService<redis::TransportFactory> transportService{transports};
    std::unique_ptr<browser::Form1> panel;

private:
    std::size_t messagesSeen_ = 0;
};

// A culture that lets the test act while the run orders its keys: after
// every page is in and before the first key is asked about.
class WatchedCulture : public platform::Culture {
public:
    WatchedCulture(std::unique_ptr<platform::Culture> inner, std::function<void(std::u16string_view)> onSortKey)
        : inner_(std::move(inner)), onSortKey_(std::move(onSortKey)) {}

    int Compare(std::u16string_view a, std::u16string_view b) const override { return inner_->Compare(a, b); }
    std::string SortKey(std::u16string_view text) const override {
        onSortKey_(text);
        return inner_->SortKey(text);
    }
    platform::NumberConventions Numbers() const override { return inner_->Numbers(); }
    std::u16string ShortDate(int year, int month, int day) const override {
        return inner_->ShortDate(year, month, day);
    }
    std::u16string ShortTime(int hour, int minute, int second) const override {
        return inner_->ShortTime(hour, minute, second);
    }

private:
    std::unique_ptr<platform::Culture> inner_;
    std::function<void(std::u16string_view)> onSortKey_;
};

// "127.0.0.1:port".
std::u16string Loopback(int port);
using redis_test::ClosedPort;

}  // namespace listing_test
