// Helpers of the session tests: the socket transport installed for a test, a
// session opened and waited for, and failures as "Kind: message" text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/Service.h"
#include "posix/SocketTransport.h"
#include "redis/FailureOf.h"
#include "redis/ServerSession.h"

namespace redis_test {

class SessionTest : public testing::Test {
protected:
    posix::SocketTransportFactory transports_;
    platform::ScopedService<redis::TransportFactory> installed_{transports_};
};

inline std::shared_ptr<redis::ServerSession> OpenSession(std::string_view text) {
    return redis::OpenServerSession(text, redis::InlineExecutor()).Get();
}

// Every key of the sequence, each page waited for on the test's thread.
inline std::vector<redis::Bytes> AllKeys(redis::KeySequence& sequence) {
    std::vector<redis::Bytes> keys;
    while (const auto page = sequence.NextPage().Get())
        for (const std::string_view key : *page) keys.emplace_back(key);
    return keys;
}

}  // namespace redis_test
