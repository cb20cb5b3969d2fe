// The Redis client's transport on Winsock: TCP over IPv4 and IPv6 (names
// resolved by the system) and, where Windows has them, Unix-domain sockets for
// '!' endpoints. Winsock is started on the first connect and left running for
// the life of the process.
#pragma once

#include "redis/Transport.h"

namespace win32 {

class WinsockTransportFactory final : public redis::TransportFactory {
public:
    std::unique_ptr<redis::Transport> Connect(const redis::Endpoint& endpoint, const redis::TransportOptions& options,
                                              redis::Clock::time_point deadline) override;
};

}  // namespace win32
