// The stream a connection runs on, opened as its settings say: TCP or a local
// socket, through an HTTP proxy when there is a tunnel, then TLS when ssl is on.
#pragma once

#include <memory>

#include "redis/Transport.h"

namespace redis {

struct ConnectionSettings;

// Everything before the deadline. Throws TlsError, ServerConnectionError or
// ServerTimeoutError; the caller names the endpoint. With TLS asked for and no
// TLS on the system it fails before a byte is sent.
std::unique_ptr<Transport> OpenStream(const ConnectionSettings& settings, TransportFactory& factory,
                                      Clock::time_point deadline);

}  // namespace redis
