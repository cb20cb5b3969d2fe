#include "posix/OpenSslTls.h"

#include <arpa/inet.h>

#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <set>
#include <string>
#include <vector>

namespace posix {

namespace {

using redis::Clock;
using redis::ServerConnectionError;
using redis::TlsError;
using redis::TlsSettings;

// One network read; a TLS record is at most 16 KB, so a read holds several.
constexpr std::size_t networkChunk = 64 * 1024;

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslPointer = std::unique_ptr<SSL, SslFree>;
using ContextPointer = std::unique_ptr<SSL_CTX, SslFree>;

// The reason of the oldest error in this thread's OpenSSL queue, which is
// then cleared.
std::string OpenSslReason() {
    const unsigned long code = ERR_peek_error();
    ERR_clear_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason != nullptr ? reason : "no reason given";
}

bool IsIpAddress(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The sslProtocols names as OpenSSL's versions; 0 for one it cannot offer.
int VersionNamed(const std::string& name) {
    if (name == "Ssl3") return SSL3_VERSION;
    if (name == "Tls") return TLS1_VERSION;
    if (name == "Tls11") return TLS1_1_VERSION;
    if (name == "Tls12") return TLS1_2_VERSION;
    if (name == "Tls13") return TLS1_3_VERSION;
    return 0;  // Ssl2
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text.append(text.empty() ? "" : ", ").append(name);
    return text;
}

// Offers exactly the versions named: the range from the oldest to the newest,
// with any version between them that was not named switched off. "None" and
// "Default" leave the system's choice.
void LimitVersions(SSL_CTX* context, const std::vector<std::string>& names) {
    std::set<int> versions;
    for (const auto& name : names) {
        if (name == "None" || name == "Default") return;
        if (const int version = VersionNamed(name)) versions.insert(version);
    }
    if (names.empty()) return;
    if (versions.empty())
        throw TlsError("none of the TLS versions that sslProtocols names (" + Joined(names) + ") can be offered");
    SSL_CTX_set_min_proto_version(context, *versions.begin());
    SSL_CTX_set_max_proto_version(context, *versions.rbegin());
    const std::pair<int, unsigned long> gaps[] = {{TLS1_VERSION, SSL_OP_NO_TLSv1},
                                                  {TLS1_1_VERSION, SSL_OP_NO_TLSv1_1},
                                                  {TLS1_2_VERSION, SSL_OP_NO_TLSv1_2},
                                                  {TLS1_3_VERSION, SSL_OP_NO_TLSv1_3}};
    for (const auto& [version, option] : gaps)
        if (!versions.contains(version)) SSL_CTX_set_options(context, option);
}

ContextPointer NewContext(const TlsSettings& settings) {
    ContextPointer context(SSL_CTX_new(TLS_client_method()));
    if (!context) throw TlsError("TLS cannot be set up: " + OpenSslReason());
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(context.get()) != 1)
        throw TlsError("the system's trusted certificates cannot be read: " + OpenSslReason());
    // The connection's reader and its writer share the session; a
    // renegotiation would need them both at once.
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION);
    if (settings.checkRevocation)
        X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context.get()),
                                    X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    LimitVersions(context.get(), settings.protocols);
    return context;
}

// What a failed verification means, in the words a user acts on.
std::string VerificationFailure(long result, const TlsSettings& settings) {
    const std::string detail = X509_verify_cert_error_string(result);
    switch (result) {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_UNTRUSTED:
        case X509_V_ERR_CERT_REJECTED:
            return "the server's certificate is not trusted: no authority that this system trusts issued it (" +
                   detail + ")";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "the server's certificate is not for '" + settings.serverName + "' (name mismatch)";
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "the server's certificate has expired";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "the server's certificate is not valid yet";
        case X509_V_ERR_CERT_REVOKED:
            return "the server's certificate has been revoked";
        case X509_V_ERR_UNABLE_TO_GET_CRL:
        case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
        case X509_V_ERR_CRL_HAS_EXPIRED:
        case X509_V_ERR_CRL_NOT_YET_VALID:
        case X509_V_ERR_CRL_SIGNATURE_FAILURE:
            return "the revocation status of the server's certificate could not be checked (" + detail +
                   "); checkCertificateRevocation=false turns the check off";
        default:
            return "the server's certificate did not verify: " + detail;
    }
}

TlsError HandshakeFailure(SSL* ssl, const TlsSettings& settings) {
    const unsigned long code = ERR_peek_error();
    const int reason = ERR_GET_REASON(code);
    const long verification = SSL_get_verify_result(ssl);
    if (reason == SSL_R_CERTIFICATE_VERIFY_FAILED && verification != X509_V_OK) {
        ERR_clear_error();
        return TlsError(VerificationFailure(verification, settings));
    }
    const std::string offered = settings.protocols.empty() ? "the system's" : Joined(settings.protocols);
    switch (reason) {
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        case SSL_R_WRONG_SSL_VERSION:
        case SSL_R_VERSION_TOO_LOW:
        case SSL_R_VERSION_TOO_HIGH:
        case SSL_R_UNSUPPORTED_SSL_VERSION:
            ERR_clear_error();
            return TlsError("the server refused the TLS versions offered (" + offered + "): protocol version refused");
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
            ERR_clear_error();
            return TlsError("none of the TLS versions offered (" + offered + ") is allowed by this system");
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_HTTP_REQUEST:
            ERR_clear_error();
            return TlsError("the server did not answer in TLS: is ssl=true right for this port?");
        default:
            return TlsError("the TLS handshake failed: " + OpenSslReason());
    }
}

// The plain bytes of a TLS session over a stream. The session sits in memory
// buffers under a lock that no network wait ever holds, so that the
// connection's reader can receive while another thread sends.
class OpenSslStream final : public redis::Transport {
public:
    OpenSslStream(std::unique_ptr<redis::Transport> inner, SslPointer ssl, BIO* fromNetwork, BIO* toNetwork)
        : inner_(std::move(inner)), ssl_(std::move(ssl)), fromNetwork_(fromNetwork), toNetwork_(toNetwork) {}

    // Runs the client handshake on this thread before anyone else uses the stream.
    void Handshake(const TlsSettings& settings, Clock::time_point deadline) {
        for (;;) {
            ERR_clear_error();
            const int result = SSL_do_handshake(ssl_.get());
            const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_.get(), result);
            if (error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_READ) {
                const TlsError failure = HandshakeFailure(ssl_.get(), settings);
                SendAlert(deadline);
                throw failure;
            }
            std::string records;
            TakeRecords(records);
            try {
                if (!records.empty()) inner_->Send(records, deadline);
                if (error == SSL_ERROR_NONE) return;
                const std::size_t received = inner_->Receive(network_.data(), network_.size(), deadline);
                if (received == 0) throw TlsError("the server closed the connection during the TLS handshake");
                BIO_write(fromNetwork_, network_.data(), static_cast<int>(received));
            } catch (const redis::ServerTimeoutError&) {
                // A server without TLS takes the greeting for the start of a
                // command and waits for its end.
                throw ServerConnectionError(
                    "the TLS handshake did not finish within the connect time-out; is ssl=true right for this port?");
            } catch (const TlsError&) {
                throw;
            } catch (const ServerConnectionError&) {
                throw TlsError("the connection broke during the TLS handshake", std::current_exception());
            }
        }
    }

    void Send(std::string_view bytes, Clock::time_point deadline) override {
        // Records go out in the order they were made: making and sending them
        // happen under one lock.
        std::lock_guard sending(sendMutex_);
        std::string records;
        {
            std::lock_guard session(sessionMutex_);
            ERR_clear_error();
            std::size_t written = 0;
            if (!bytes.empty() && SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written) != 1)
                throw ServerConnectionError("TLS failed: " + OpenSslReason());
            TakeRecords(records);
        }
        inner_->Send(records, deadline);
    }

    using redis::Transport::Receive;
    std::size_t Receive(char* buffer, std::size_t capacity, Clock::time_point deadline) override {
        for (;;) {
            std::size_t total = 0;
            bool closed = false;
            bool answer = false;  // the session has records to send back (a key update)
            {
                std::lock_guard session(sessionMutex_);
                while (total < capacity) {
                    ERR_clear_error();
                    std::size_t read = 0;
                    const int result = SSL_read_ex(ssl_.get(), buffer + total, capacity - total, &read);
                    if (result == 1) {
                        total += read;
                        continue;
                    }
                    const int error = SSL_get_error(ssl_.get(), result);
                    if (error == SSL_ERROR_WANT_READ) break;
                    if (error == SSL_ERROR_ZERO_RETURN) {
                        closed = true;  // the server's close_notify
                        break;
                    }
                    throw ServerConnectionError("TLS failed: " + OpenSslReason());
                }
                answer = BIO_ctrl_pending(toNetwork_) > 0;
            }
            if (answer) SendAnswer(deadline);
            if (total > 0) return total;
            if (closed) return 0;
            const std::size_t received = inner_->Receive(network_.data(), network_.size(), deadline);
            if (received == 0) return 0;  // closed without close_notify: the end all the same
            std::lock_guard session(sessionMutex_);
            BIO_write(fromNetwork_, network_.data(), static_cast<int>(received));
        }
    }

    void Shutdown() noexcept override { inner_->Shutdown(); }

private:
    // Takes what the session wrote for the network; under sessionMutex_ once
    // others may use the stream.
    void TakeRecords(std::string& records) {
        const std::size_t pending = BIO_ctrl_pending(toNetwork_);
        if (pending == 0) return;
        records.resize(pending);
        BIO_read(toNetwork_, records.data(), static_cast<int>(pending));
    }

    // A reply that reading made goes out now unless a sender is at work, who
    // then takes it along with its own next records.
    void SendAnswer(Clock::time_point deadline) {
        std::unique_lock sending(sendMutex_, std::try_to_lock);
        if (!sending) return;
        std::string records;
        {
            std::lock_guard session(sessionMutex_);
            TakeRecords(records);
        }
        if (!records.empty())
            inner_->Send(records, deadline == NoDeadline() ? Clock::now() + std::chrono::seconds(30) : deadline);
    }

    // The alert that tells the server why the handshake ended; it need not arrive.
    void SendAlert(Clock::time_point deadline) noexcept {
        try {
            std::string records;
            TakeRecords(records);
            if (!records.empty()) inner_->Send(records, deadline);
        } catch (...) {
        }
    }

    std::unique_ptr<redis::Transport> inner_;
    SslPointer ssl_;
    BIO* fromNetwork_;  // owned by ssl_
    BIO* toNetwork_;    // owned by ssl_
    std::mutex sessionMutex_;
    std::mutex sendMutex_;
    std::vector<char> network_ = std::vector<char>(networkChunk);  // the receiving thread's alone
};

}  // namespace

std::unique_ptr<redis::Transport> OpenSslTlsProvider::Secure(std::unique_ptr<redis::Transport> stream,
                                                             const TlsSettings& settings, Clock::time_point deadline) {
    if (settings.serverName.empty()) throw TlsError("there is no name to check the server's certificate against");
    const ContextPointer context = NewContext(settings);
    SslPointer ssl(SSL_new(context.get()));
    if (!ssl) throw TlsError("TLS cannot be set up: " + OpenSslReason());
    // An address is checked as an address, and is never sent as the server's name.
    if (IsIpAddress(settings.serverName)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), settings.serverName.c_str());
    } else {
        SSL_set_hostflags(ssl.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(ssl.get(), settings.serverName.c_str()) != 1 ||
            SSL_set_tlsext_host_name(ssl.get(), settings.serverName.c_str()) != 1)
            throw TlsError("the name '" + settings.serverName + "' cannot be checked: " + OpenSslReason());
    }
    BIO* fromNetwork = BIO_new(BIO_s_mem());
    BIO* toNetwork = BIO_new(BIO_s_mem());
    if (fromNetwork == nullptr || toNetwork == nullptr) {
        BIO_free(fromNetwork);
        BIO_free(toNetwork);
        throw TlsError("TLS cannot be set up: out of memory");
    }
    SSL_set_bio(ssl.get(), fromNetwork, toNetwork);
    SSL_set_connect_state(ssl.get());
    auto secured = std::make_unique<OpenSslStream>(std::move(stream), std::move(ssl), fromNetwork, toNetwork);
    secured->Handshake(settings, deadline);
    return secured;
}

}  // namespace posix
