// The loopback interface as the Redis tests need it: whether it has IPv6, and
// a port where nothing listens.
#pragma once

namespace redis_test {

bool HasIpv6Loopback();

// A port just released by the system: nothing listens there for a while.
int ClosedPort();

}  // namespace redis_test
