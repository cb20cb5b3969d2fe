// A stream to a server through an HTTP proxy: CONNECT host:port, then the
// tunnel's bytes as they stand (TLS runs inside it when ssl is on).
#pragma once

#include <memory>

#include "redis/HttpTunnel.h"
#include "redis/Transport.h"

namespace redis {

// Connects to the proxy, asks it for a tunnel to target (with Basic proxy
// authorization when the proxy has credentials) and returns the stream once
// it answers 2xx, all before the deadline. Throws ServerConnectionError whose
// message names the proxy and quotes its status line; never the credentials.
std::unique_ptr<Transport> ConnectThroughProxy(const HttpProxy& proxy, const Endpoint& target,
                                               TransportFactory& factory, const TransportOptions& options,
                                               Clock::time_point deadline);

}  // namespace redis
