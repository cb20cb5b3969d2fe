// The Redis client's transport on BSD sockets: TCP over IPv4 and IPv6 (names
// resolved by the system) and Unix-domain sockets for '!' endpoints.
#pragma once

#include "redis/Transport.h"

namespace posix {

class SocketTransportFactory final : public redis::TransportFactory {
public:
    std::unique_ptr<redis::Transport> Connect(const redis::Endpoint& endpoint, const redis::TransportOptions& options,
                                              redis::Clock::time_point deadline) override;
};

}  // namespace posix
