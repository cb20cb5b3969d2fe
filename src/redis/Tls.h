// TLS over an open stream, done by the system's own library: Schannel in the
// DLL, OpenSSL natively. Each operating system installs its provider at
// start-up as a platform service (platform::Service<redis::TlsProvider>).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "redis/RedisErrors.h"
#include "redis/Transport.h"

namespace redis {

// What one TLS session must check and offer.
struct TlsSettings {
    // The name the server's certificate must carry, also sent as SNI: sslHost
    // when the text gives one, else the endpoint's host.
    std::string serverName;
    // The sslProtocols names as the text gave them ("Tls12", "Tls13", ...);
    // empty: the system's own choice.
    std::vector<std::string> protocols;
    // Ask the system to check that the certificate has not been revoked.
    bool checkRevocation = true;
};

// The handshake failed or the server's certificate did not verify; the
// message says plainly what was wrong (untrusted certificate, name mismatch,
// expired, protocol version refused, ...).
CORVANE_FAILURE_KIND(TlsError, ServerConnectionError);

class TlsProvider {
public:
    virtual ~TlsProvider() = default;

    // Runs the client handshake over stream before the deadline and returns
    // the stream that carries the plain bytes; it owns stream from then on.
    // Throws TlsError, ServerTimeoutError or ServerConnectionError.
    virtual std::unique_ptr<Transport> Secure(std::unique_ptr<Transport> stream, const TlsSettings& settings,
                                              Clock::time_point deadline) = 0;
};

}  // namespace redis
