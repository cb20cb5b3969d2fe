// TLS for the Redis client through the system's Schannel (SSPI): the client
// handshake with the server's name as SNI, the versions that sslProtocols
// names, the server's certificate checked by VerifyServerCertificate, and a
// stream that one thread can read while another writes.
#pragma once

#include "redis/Tls.h"

namespace win32 {

class SchannelTlsProvider final : public redis::TlsProvider {
public:
    std::unique_ptr<redis::Transport> Secure(std::unique_ptr<redis::Transport> stream,
                                             const redis::TlsSettings& settings,
                                             redis::Clock::time_point deadline) override;
};

}  // namespace win32
