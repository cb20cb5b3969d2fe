// A host name may stand for several addresses (::1 and 127.0.0.1): each
// system's transport resolves the name and says how to try one address; the
// first address that answers wins.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "redis/Transport.h"

namespace redis {

// Connects to one resolved address before the deadline, or throws
// ServerConnectionError saying why not. What a failed attempt opened closes
// as its exception leaves it.
using AddressAttempt = std::function<std::unique_ptr<Transport>()>;

// Makes the attempts in order and returns the first transport that connects.
// No further address is tried once the deadline has passed or the stop was
// requested. Throws ServerConnectionError with the last attempt's message, or
// "no address" when there was none to try.
std::unique_ptr<Transport> ConnectFirstAnswering(const std::vector<AddressAttempt>& attempts,
                                                 Clock::time_point deadline, const std::stop_token& stop);

}  // namespace redis
