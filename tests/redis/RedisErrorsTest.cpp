#include "redis/RedisErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace redis {
namespace {

// Which handler of a catch chain takes each kind.
enum class Caught { Connection, Timeout, Other };

Caught Catch(const std::function<void()>& raise) {
    try {
        raise();
    } catch (const ServerConnectionError&) {
        return Caught::Connection;
    } catch (const base::TimeoutError&) {
        return Caught::Timeout;
    } catch (const std::exception&) {
        return Caught::Other;
    }
    return Caught::Other;
}

TEST(RedisErrors, KindsAreTakenByTheirOwnHandlerOnly) {
    EXPECT_EQ(Catch([] { throw ServerConnectionError("down"); }), Caught::Connection);
    EXPECT_EQ(Catch([] { throw ServerTimeoutError("late"); }), Caught::Timeout);
    EXPECT_EQ(Catch([] { throw ServerReplyError("ERR"); }), Caught::Other);
    EXPECT_EQ(Catch([] { throw ConfigurationError("is empty"); }), Caught::Other);
}

// A server time-out is a time-out; none of the other three is, nor a kind of another.
static_assert(std::is_base_of_v<base::TimeoutError, ServerTimeoutError>);
static_assert(!std::is_base_of_v<base::TimeoutError, ServerConnectionError>);
static_assert(!std::is_base_of_v<base::TimeoutError, ServerReplyError>);
static_assert(!std::is_base_of_v<base::TimeoutError, ConfigurationError>);
static_assert(!std::is_base_of_v<ServerConnectionError, ServerReplyError> &&
              !std::is_base_of_v<ServerReplyError, ServerConnectionError>);
static_assert(!std::is_base_of_v<ConfigurationError, ServerReplyError> &&
              !std::is_base_of_v<ServerReplyError, ConfigurationError>);
static_assert(!std::is_base_of_v<ConfigurationError, ServerConnectionError> &&
              !std::is_base_of_v<ServerConnectionError, ConfigurationError>);

TEST(RedisErrors, FullTextNamesTheKindMessageAndWrappedFailure) {
    EXPECT_EQ(base::FullText(ConfigurationError("is empty")), "ConfigurationError: is empty");
    EXPECT_EQ(base::FullText(ServerTimeoutError("")), "ServerTimeoutError");
    EXPECT_EQ(base::FullText(ServerReplyError("WRONGTYPE Operation against a key holding the wrong kind of value")),
              "ServerReplyError: WRONGTYPE Operation against a key holding the wrong kind of value");
    const ServerConnectionError wrapped("It was not possible to connect to the redis server(s).",
                                        std::make_exception_ptr(ServerTimeoutError("Timeout")));
    EXPECT_EQ(base::FullText(wrapped),
              "ServerConnectionError: It was not possible to connect to the redis server(s). ---> "
              "ServerTimeoutError: Timeout\r\n   --- End of inner error ---");
}

}  // namespace
}  // namespace redis
