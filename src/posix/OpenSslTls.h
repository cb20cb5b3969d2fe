// TLS natively through OpenSSL. The server's certificate is checked against
// the system's trusted roots (OpenSSL's default verify paths, which
// SSL_CERT_FILE and SSL_CERT_DIR may point elsewhere), against the name it
// must carry, and for revocation against the revocation lists of that store.
#pragma once

#include "redis/Tls.h"

namespace posix {

class OpenSslTlsProvider final : public redis::TlsProvider {
public:
    std::unique_ptr<redis::Transport> Secure(std::unique_ptr<redis::Transport> stream,
                                             const redis::TlsSettings& settings,
                                             redis::Clock::time_point deadline) override;
};

}  // namespace posix
