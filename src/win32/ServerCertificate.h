// The check of the certificate a TLS server presented, made by this client
// itself (Schannel is told to leave it to us): a chain to one of the system's
// trusted roots, valid now, meant for server authentication, naming the server
// (a DNS name, or an IP address compared as an address) and, when asked, not
// revoked; a revocation status that cannot be learned is a failure too.
#pragma once

#include <windows.h>

#include <string>
#include <vector>
#include <wincrypt.h>

#include "redis/Transport.h"

namespace win32 {

// Throws redis::TlsError whose message says plainly what was wrong. Fetching
// revocation lists counts against the deadline.
void VerifyServerCertificate(const CERT_CONTEXT& certificate, const std::string& serverName, bool checkRevocation,
                             redis::Clock::time_point deadline);

// The names a certificate is for: its subject alternative names (DNS names and
// IP addresses), or its common name when it has none.
std::vector<std::string> CertifiedNames(const CERT_CONTEXT& certificate);

}  // namespace win32
