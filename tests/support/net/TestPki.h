// A throwaway certificate authority and server certificates, made at test
// time in a folder of their own (see tests/support/tls/make-test-pki), and the
// trust that OpenSSL's default verify paths give the process.
#pragma once

#include <string>

#include "support/redis/RedisProcess.h"

namespace net_test {

class TestPki {
public:
    TestPki();
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    // NAME.pem of the folder: "ca", "server", "expired", "revoked", "other-ca", "trusted", "crl".
    std::string Pem(const std::string& name) const { return folder_ + "/" + name + ".pem"; }
    // The one key of every server certificate.
    std::string ServerKey() const { return folder_ + "/server.key"; }
    // A server's files for RedisProcess: certificate NAME, issued by the test authority.
    redis_test::TlsFiles ServerFiles(const std::string& name = "server") const;

    // From now on the process trusts exactly the certificates (and revocation
    // lists) of this PEM file: SSL_CERT_FILE names it, SSL_CERT_DIR an empty folder.
    void TrustOnly(const std::string& pemFile) const;

private:
    std::string folder_;
};

}  // namespace net_test
