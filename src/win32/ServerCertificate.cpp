// The chain parameters with their URL retrieval time-out.
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
#include "win32/ServerCertificate.h"

#include <windows.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "base/Utf.h"
#include "redis/IpAddress.h"
#include "redis/Tls.h"
#include "win32/SecurityStatusText.h"
#include "win32/WideText.h"

namespace win32 {

namespace {

using redis::TlsError;

// The SSL policy's flags that leave the revocation status and the name to the
// caller (SECURITY_FLAG_IGNORE_REVOCATION and SECURITY_FLAG_IGNORE_CERT_CN_INVALID
// of the WinINet headers).
constexpr DWORD ignoreRevocation = 0x00000080;
constexpr DWORD ignoreCertificateName = 0x00001000;

// CryptoAPI hands out a chain context that must go back through this one call. Holding it in Chain
// releases it on each throw of VerifyServerCertificate as well as on the normal way out.
struct ChainRelease {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { ::CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainRelease>;

std::string Utf8(const wchar_t* text) { return text == nullptr ? std::string() : base::Utf16ToUtf8(FromWide(text)); }

// With flags 0 this reads the subject's name, with CERT_NAME_ISSUER_FLAG the issuer's. The
// returned length counts the terminator, so 1 means that there is no name, and a name too long for
// the buffer comes back cut short.
std::string DisplayName(const CERT_CONTEXT& certificate, DWORD flags) {
    wchar_t name[512];
    const DWORD length = ::CertGetNameStringW(&certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, name,
                                              sizeof name / sizeof name[0]);
    return length > 1 ? Utf8(name) : std::string();
}

// A certificate's FILETIME is already in UTC, so the fields are printed as they come, with no
// conversion to local time.
std::string UtcText(const FILETIME& time) {
    SYSTEMTIME utc;
    if (!::FileTimeToSystemTime(&time, &utc)) return "an unreadable date";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u UTC", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
                  utc.wMinute);
    return text;
}

std::string AddressText(const CRYPT_DATA_BLOB& address) {
    // InetNtopW is told the family but not the length and reads 4 or 16 bytes accordingly, so a
    // blob of another size must be turned away before the call.
    if (address.cbData != 4 && address.cbData != 16)
        return "an IP address of " + std::to_string(address.cbData) + " bytes";
    wchar_t text[64];
    if (::InetNtopW(address.cbData == 4 ? AF_INET : AF_INET6, address.pbData, text, sizeof text / sizeof text[0]) ==
        nullptr)
        return "an unreadable IP address";
    return Utf8(text);
}

// Calls visit for each subject alternative name; false when the certificate has none.
bool ForEachAlternativeName(const CERT_CONTEXT& certificate,
                            const std::function<void(const CERT_ALT_NAME_ENTRY&)>& visit) {
    const CERT_INFO& info = *certificate.pCertInfo;
    const CERT_EXTENSION* extension = ::CertFindExtension(szOID_SUBJECT_ALT_NAME2, info.cExtension, info.rgExtension);
    if (extension == nullptr) return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    // The decoder allocates one block that holds the array and the strings it points to. It is
    // freed when this function returns, so visit must copy whatever it wants to keep. An extension
    // that does not decode is answered like a missing one.
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData, extension->Value.cbData,
                               CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size))
        return false;
    std::unique_ptr<CERT_ALT_NAME_INFO, decltype(&::LocalFree)> owned(names, ::LocalFree);
    for (DWORD i = 0; i < names->cAltEntry; ++i) visit(names->rgAltEntry[i]);
    return true;
}

// An address is certified only by an IP address entry of equal bytes, never by
// a DNS name or common name that spells it.
bool CertifiesAddress(const CERT_CONTEXT& certificate, const redis::IpAddress& address) {
    const std::size_t length = address.v6 ? 16 : 4;
    bool found = false;
    ForEachAlternativeName(certificate, [&](const CERT_ALT_NAME_ENTRY& entry) {
        if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == length &&
            std::memcmp(entry.IPAddress.pbData, address.bytes.data(), length) == 0)
            found = true;
    });
    return found;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Serves both kinds of server name: Refusal calls it when the policy rejects a DNS name,
// VerifyServerCertificate when no entry equals the address.
std::string NameMismatch(const CERT_CONTEXT& certificate, const std::string& serverName) {
    const auto names = CertifiedNames(certificate);
    return "the server's certificate does not name " + serverName +
           (names.empty() ? std::string(" (it names no host)") : " (it names " + Joined(names) + ")");
}

std::string Untrusted(const CERT_CHAIN_CONTEXT& chain) {
    const CERT_SIMPLE_CHAIN& simple = *chain.rgpChain[0];
    // The last element is as far up as the chain could be built. Its issuer is the root itself
    // when the chain ends at a self-signed certificate, and the certificate that was not found
    // when the chain is incomplete.
    const CERT_CONTEXT& top = *simple.rgpElement[simple.cElement - 1]->pCertContext;
    const std::string issuer = DisplayName(top, CERT_NAME_ISSUER_FLAG);
    return "the server's certificate is not trusted: it was issued by \"" + issuer +
           "\", which is not among this system's trusted root certificates";
}

std::string OutOfDate(const CERT_CHAIN_CONTEXT& chain) {
    const CERT_SIMPLE_CHAIN& simple = *chain.rgpChain[0];
    // Element 0 is the server's own certificate and the issuers follow, so the first one outside
    // its dates, counted from the server's, is the one reported. CertVerifyTimeValidity compares
    // with the current time and gives a negative value before NotBefore, 0 within the period and a
    // positive value after NotAfter.
    for (DWORD i = 0; i < simple.cElement; ++i) {
        const CERT_CONTEXT& certificate = *simple.rgpElement[i]->pCertContext;
        const LONG validity = ::CertVerifyTimeValidity(nullptr, certificate.pCertInfo);
        if (validity == 0) continue;
        const std::string which = i == 0 ? "the server's certificate"
                                         : "the certificate \"" + DisplayName(certificate, 0) + "\" of its chain";
        return validity > 0
                   ? which + " has expired (it was valid until " + UtcText(certificate.pCertInfo->NotAfter) + ")"
                   : which + " is not valid yet (it is valid from " + UtcText(certificate.pCertInfo->NotBefore) + ")";
    }
    // Reached when each certificate is within its dates by the clock read here, although the error
    // passed to Refusal said otherwise.
    return "a certificate of the server's chain is outside its validity period";
}

std::string RevocationUnknown(DWORD trust) {
    const bool offline = (trust & CERT_TRUST_IS_OFFLINE_REVOCATION) != 0;
    return std::string("the revocation status of the server's certificate could not be checked (") +
           (offline ? "the place that publishes it did not answer"
                    : "the certificate names no place to ask, or no usable answer came") +
           "); checkCertificateRevocation=false turns the check off";
}

// Words the code that VerifyServerCertificate settled on, whether it came from ChainProblem or
// from the SSL policy. That is why one reason can have two codes here, as revocation does. An
// unknown revocation status does not come this way; RevocationUnknown words it.
std::string Refusal(HRESULT error, const CERT_CHAIN_CONTEXT& chain, const CERT_CONTEXT& certificate,
                    const std::string& serverName) {
    switch (error) {
        case CERT_E_UNTRUSTEDROOT:
        case CERT_E_CHAINING:
            return Untrusted(chain);
        case CERT_E_CN_NO_MATCH:
            return NameMismatch(certificate, serverName);
        case CERT_E_EXPIRED:
            return OutOfDate(chain);
        case CERT_E_REVOKED:
        case CRYPT_E_REVOKED:
            return "the server's certificate has been revoked by its issuer";
        case CERT_E_WRONG_USAGE:
            return "the server's certificate is not meant for server authentication";
        case TRUST_E_CERT_SIGNATURE:
            return "the signature of a certificate in the server's chain does not verify";
        // ChainProblem uses this code for chain errors it has no closer name for, so the raw
        // status bits are the only detail there is to show.
        case TRUST_E_FAIL: {
            char status[16];
            std::snprintf(status, sizeof status, "0x%08lX", chain.TrustStatus.dwErrorStatus);
            return std::string("the server's certificate chain is not valid (chain error status ") + status + ")";
        }
        default:
            return "the server's certificate did not verify: " + SecurityStatusText(error);
    }
}

constexpr DWORD revocationUnknown = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

// These codes mean that no answer was had, not that the certificate was revoked.
// VerifyServerCertificate keeps them apart from real problems so that it can judge them last, and
// only when revocation was asked about.
bool IsRevocationUnknown(HRESULT error) {
    return error == CRYPT_E_NO_REVOCATION_CHECK || error == CRYPT_E_REVOCATION_OFFLINE ||
           error == CERT_E_REVOCATION_FAILURE;
}

// What the chain engine itself found wrong, as the policy's code for it. The
// policy alone is not enough: some systems (Wine) let a chain that ends at an
// unknown issuer pass it.
HRESULT ChainProblem(DWORD trust) {
    // Several bits can be set at once and the first match decides the message, so the order of
    // these tests matters: a chain that is both expired and from an unknown root is reported as
    // CERT_E_UNTRUSTEDROOT.
    if ((trust & CERT_TRUST_IS_NOT_SIGNATURE_VALID) != 0) return TRUST_E_CERT_SIGNATURE;
    if ((trust & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_EXPLICIT_DISTRUST)) != 0)
        return CERT_E_UNTRUSTEDROOT;
    if ((trust & CERT_TRUST_IS_NOT_TIME_VALID) != 0) return CERT_E_EXPIRED;
    if ((trust & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) != 0) return CERT_E_WRONG_USAGE;
    if ((trust & CERT_TRUST_IS_REVOKED) != 0) return CRYPT_E_REVOKED;
    // Nesting of validity periods is no error anywhere; everything else is.
    if ((trust & ~(CERT_TRUST_IS_NOT_TIME_NESTED | revocationUnknown)) != 0) return TRUST_E_FAIL;
    // A chain whose revocation status is unknown also ends here; VerifyServerCertificate tests
    // those bits itself.
    return S_OK;
}

DWORD MillisecondsUntil(redis::Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - redis::Clock::now()).count();
    // Rounding up and the floor of 1 keep the result above zero, which is how an unset time-out
    // looks in CERT_CHAIN_PARA. With 0.4 ms left, or with the deadline past, the result is 1.
    return left < 1 ? 1 : left > LONG_MAX ? LONG_MAX : static_cast<DWORD>(left);
}

}  // namespace

std::vector<std::string> CertifiedNames(const CERT_CONTEXT& certificate) {
    std::vector<std::string> names;
    const bool alternative = ForEachAlternativeName(certificate, [&](const CERT_ALT_NAME_ENTRY& entry) {
        if (entry.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME) names.push_back(Utf8(entry.pwszDNSName));
        if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS) names.push_back(AddressText(entry.IPAddress));
    });
    // The common name counts only when there are no alternative names to read. A certificate whose
    // entries are all of other kinds, such as URIs, therefore gives an empty list.
    if (!alternative) {
        const std::string common = DisplayName(certificate, 0);
        if (!common.empty()) names.push_back(common);
    }
    return names;
}

// Builds the chain, has the SSL policy judge it, and then reports the first failure in a fixed
// order: the chain's own errors, the policy's verdict with the DNS name in it, the IP address, and
// last an unknown revocation status. Returning without an exception is the only sign of success.
void VerifyServerCertificate(const CERT_CONTEXT& certificate, const std::string& serverName, bool checkRevocation,
                             redis::Clock::time_point deadline) {
    // The usage list takes pointers to non-const char, so the OID is copied into a local array.
    // Both arrays must live until CertGetCertificateChain returns.
    char serverAuthentication[] = szOID_PKIX_KP_SERVER_AUTH;
    char* usages[] = {serverAuthentication};
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    parameters.dwUrlRetrievalTimeout = MillisecondsUntil(deadline);
    // The root is trusted as installed; everything under it is asked about.
    const DWORD flags =
        checkRevocation ? CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | CERT_CHAIN_REVOCATION_ACCUMULATIVE_TIMEOUT
                        : 0;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    // Success only means that a chain was built; what is wrong with it stands in its TrustStatus.
    // The certificate's own store is passed as an extra place to look for intermediate
    // certificates, and the null time means now.
    if (!::CertGetCertificateChain(nullptr, &certificate, nullptr, certificate.hCertStore, &parameters, flags, nullptr,
                                   &built))
        throw TlsError("the server's certificate could not be checked: " +
                       SecurityStatusText(HRESULT_FROM_WIN32(::GetLastError())));
    const Chain chain(built);

    // An address is compared as an address below; the system compares names.
    const auto address = redis::ReadIpAddress(serverName);
    // ssl only points into this string, so it must stay alive and unchanged until the policy call
    // has returned.
    std::u16string wideName = base::Utf8ToUtf16(serverName);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // Revocation is judged below, after the name, which the policy then reports first.
    ssl.fdwChecks = ignoreRevocation;
    if (address) {
        // The policy gets no server name in this case, so the match rests entirely on
        // CertifiesAddress further down.
        ssl.fdwChecks |= ignoreCertificateName;
    } else {
        ssl.pwszServerName = reinterpret_cast<wchar_t*>(wideName.data());
    }
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // The return value says whether the policy could be applied at all; its verdict is in
    // status.dwError.
    if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status))
        throw TlsError("the server's certificate could not be checked: " +
                       SecurityStatusText(HRESULT_FROM_WIN32(::GetLastError())));
    const DWORD trust = chain->TrustStatus.dwErrorStatus;
    HRESULT problem = ChainProblem(trust);
    // The policy's code is used only when the chain showed no problem of its own. With an unknown
    // issuer and a wrong name, the message is about the issuer.
    if (problem == S_OK && !IsRevocationUnknown(static_cast<HRESULT>(status.dwError)))
        problem = static_cast<HRESULT>(status.dwError);
    if (problem != S_OK) throw TlsError(Refusal(problem, *chain, certificate, serverName));
    if (address && !CertifiesAddress(certificate, *address)) throw TlsError(NameMismatch(certificate, serverName));
    // Not knowing whether the certificate was revoked is no pass.
    if (checkRevocation &&
        ((trust & revocationUnknown) != 0 || IsRevocationUnknown(static_cast<HRESULT>(status.dwError))))
        throw TlsError(RevocationUnknown(trust));
}

}  // namespace win32
