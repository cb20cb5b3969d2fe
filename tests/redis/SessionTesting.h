// Helpers of the session tests: the socket transport installed for a test, a
// session opened and waited for, and failures as "Kind: message" text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Service.h"
#include "posix/SocketTransport.h"
#include "redis/FailureOf.h"
#include "redis/ServerSession.h"

namespace redis::testing {

class SessionTest : public ::testing::Test {
protected:
    posix::SocketTransportFactory transports_;
    platform::ScopedService<TransportFactory> installed_{transports_};
};

inline std::shared_ptr<ServerSession> OpenSession(std::string_view text) {
    return OpenServerSession(text, InlineExecutor()).Get();
}

}  // namespace redis::testing
