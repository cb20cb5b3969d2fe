// trust-test-ca add|remove CERTIFICATE.der: puts a test CA among the current
// user's trusted root certificates of this Wine prefix, or takes it out again.
// Only the TLS tests use it, and only on the build tree's own prefix.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <wincrypt.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (std::wcscmp(argv[1], L"add") != 0 && std::wcscmp(argv[1], L"remove") != 0)) {
        std::fprintf(stderr, "usage: trust-test-ca add|remove CERTIFICATE.der\n");
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    const std::vector<BYTE> der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PCCERT_CONTEXT certificate =
        ::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (certificate == nullptr) {
        std::fprintf(stderr, "trust-test-ca: not a DER certificate (error 0x%08lX)\n", ::GetLastError());
        return 1;
    }
    HCERTSTORE roots = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (roots == nullptr) {
        std::fprintf(stderr, "trust-test-ca: cannot open the root store (error 0x%08lX)\n", ::GetLastError());
        return 1;
    }
    bool done;
    if (std::wcscmp(argv[1], L"add") == 0) {
        done = ::CertAddCertificateContextToStore(roots, certificate, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    } else {
        PCCERT_CONTEXT stored =
            ::CertFindCertificateInStore(roots, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr);
        done = stored == nullptr || ::CertDeleteCertificateFromStore(stored);  // deleting frees it
    }
    if (!done) std::fprintf(stderr, "trust-test-ca: the root store refused (error 0x%08lX)\n", ::GetLastError());
    ::CertFreeCertificateContext(certificate);
    ::CertCloseStore(roots, 0);
    return done ? 0 : 1;
}
