// The primary of a service as its sentinels name it (serviceName, with the
// sentinels as the endpoints), connected and confirmed.
#pragma once

#include <memory>
#include <vector>

#include "redis/Connection.h"
#include "redis/ConnectionConfiguration.h"

namespace redis {

struct Primary {
    Endpoint endpoint;
    std::shared_ptr<Connection> connection;
};

// Asks the sentinels in turn for the current primary of the configuration's
// serviceName, connects to it with the configuration's options (password,
// TLS, database, tunnel) and has the handshake confirm with ROLE that it is a
// primary; all before the deadline. The primary's AuthenticationFailure or
// TlsError is thrown as it comes: another sentinel would name the same
// server. When no sentinel gives a usable primary, throws
// ServerConnectionError with each sentinel's reason.
Primary ConnectToPrimary(const ConnectionConfiguration& configuration, const std::vector<Endpoint>& sentinels,
                         TransportFactory& factory, Clock::time_point deadline);

}  // namespace redis
