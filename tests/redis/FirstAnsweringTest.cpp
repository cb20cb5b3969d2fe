#include "redis/FirstAnswering.h"

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "redis/FailureOf.h"
#include "redis/RedisErrors.h"

namespace redis {
namespace {

// A transport that only says which address gave it.
class NamedTransport final : public Transport {
public:
    explicit NamedTransport(std::string name) : name(std::move(name)) {}
    void Send(std::string_view, Clock::time_point) override {}
    std::size_t Receive(char*, std::size_t, Clock::time_point) override { return 0; }
    void Shutdown() noexcept override {}
    const std::string name;
};

// Addresses that answer ("ok:NAME") or fail ("fail:WHY"), and which of them were tried.
struct Addresses {
    std::vector<std::string> tried;
    std::vector<AddressAttempt> attempts;
    std::stop_source stop;

    explicit Addresses(const std::vector<std::string>& outcomes) {
        for (const std::string& outcome : outcomes) {
            attempts.push_back([this, outcome]() -> std::unique_ptr<Transport> {
                tried.push_back(outcome);
                if (outcome.starts_with("fail:")) throw ServerConnectionError(outcome.substr(5));
                return std::make_unique<NamedTransport>(outcome.substr(3));
            });
        }
    }

    std::string Connect(Clock::time_point deadline) {
        const auto transport = ConnectFirstAnswering(attempts, deadline, stop.get_token());
        return static_cast<const NamedTransport&>(*transport).name;
    }
};

const Clock::time_point later = Clock::now() + std::chrono::hours(1);

TEST(FirstAnswering, TheFirstAddressThatAnswersWins) {
    Addresses addresses({"fail:refused", "ok:second", "ok:third"});
    EXPECT_EQ(addresses.Connect(later), "second");
    EXPECT_EQ(addresses.tried, (std::vector<std::string>{"fail:refused", "ok:second"}));
}

TEST(FirstAnswering, WhenNoneAnswersTheLastFailureIsTold) {
    Addresses none({});
    EXPECT_EQ(redis_test::FailureOf([&] { none.Connect(later); }), "ServerConnectionError: no address");
    Addresses failing({"fail:refused", "fail:connect timed out"});
    EXPECT_EQ(redis_test::FailureOf([&] { failing.Connect(later); }), "ServerConnectionError: connect timed out");
    EXPECT_EQ(failing.tried.size(), 2u);
}

TEST(FirstAnswering, NoFurtherAddressIsTriedAfterTheDeadlineOrTheStop) {
    Addresses late({"fail:connect timed out", "ok:second"});
    EXPECT_EQ(redis_test::FailureOf([&] { late.Connect(Clock::now()); }), "ServerConnectionError: connect timed out");
    EXPECT_EQ(late.tried.size(), 1u);

    Addresses stopped({"fail:connecting was stopped", "ok:second"});
    stopped.stop.request_stop();
    EXPECT_EQ(redis_test::FailureOf([&] { stopped.Connect(later); }), "ServerConnectionError: connecting was stopped");
    EXPECT_EQ(stopped.tried.size(), 1u);
}

}  // namespace
}  // namespace redis
