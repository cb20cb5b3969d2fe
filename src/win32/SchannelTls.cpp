// The SSPI declarations, and SCH_CREDENTIALS (the credentials of current systems).
#define SECURITY_WIN32
#define SCHANNEL_USE_BLACKLISTS
#include "win32/SchannelTls.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
// UNICODE_STRING, which SCH_CREDENTIALS uses, before Schannel's header.
// clang-format off
#include <subauth.h>
#include <schannel.h>
#include <security.h>
// clang-format on
#include <span>
#include <vector>

#include "base/Utf.h"
#include "redis/IpAddress.h"
#include "redis/LetterCase.h"
#include "win32/SecurityStatusText.h"
#include "win32/ServerCertificate.h"

namespace win32 {

namespace {

using redis::Clock;
using redis::TlsError;

// The longest record TLS allows: a 5-byte header and 2^14 bytes of content
// grown by at most 2048 bytes of protection.
constexpr std::size_t maxRecord = 5 + 16384 + 2048;
// Received bytes wait here until they make whole records; room for several,
// so that one read brings as many as the network has.
constexpr std::size_t incomingCapacity = 4 * maxRecord;
// Records sealed before they are written together.
constexpr std::size_t recordsPerWrite = 4;

constexpr ULONG contextRequirements = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                      ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                      ISC_REQ_MANUAL_CRED_VALIDATION;

struct ProtocolName {
    const char* name;
    DWORD flag;
};
constexpr ProtocolName protocolNames[] = {
    {"Ssl2", SP_PROT_SSL2_CLIENT},    {"Ssl3", SP_PROT_SSL3_CLIENT},    {"Tls", SP_PROT_TLS1_0_CLIENT},
    {"Tls11", SP_PROT_TLS1_1_CLIENT}, {"Tls12", SP_PROT_TLS1_2_CLIENT}, {"Tls13", SP_PROT_TLS1_3_CLIENT},
};
constexpr DWORD everyProtocol = SP_PROT_SSL2_CLIENT | SP_PROT_SSL3_CLIENT | SP_PROT_TLS1_0_CLIENT |
                                SP_PROT_TLS1_1_CLIENT | SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;

// The versions the names allow; 0, the system's own choice, when they name
// none ("None", "Default" or nothing).
DWORD ProtocolFlags(const std::vector<std::string>& names) {
    DWORD flags = 0;
    for (const auto& name : names)
        for (const auto& known : protocolNames)
            if (redis::EqualIgnoringAsciiCase(name, known.name)) flags |= known.flag;
    return flags;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : "|") + name;
    return text;
}

// Client credentials: no certificate of ours, the server's checked by us.
class Credentials {
public:
    explicit Credentials(DWORD protocols) {
        const DWORD flags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
        // Current systems take SCH_CREDENTIALS, the only form in which they
        // offer TLS 1.3; older ones (and Wine) know only SCHANNEL_CRED.
        TLS_PARAMETERS parameters{};
        parameters.grbitDisabledProtocols = protocols == 0 ? 0 : everyProtocol & ~protocols;
        SCH_CREDENTIALS current{};
        current.dwVersion = SCH_CREDENTIALS_VERSION;
        current.dwFlags = flags;
        current.cTlsParameters = 1;
        current.pTlsParameters = &parameters;
        if (Acquire(&current) == SEC_E_OK) return;
        SCHANNEL_CRED older{};
        older.dwVersion = SCHANNEL_CRED_VERSION;
        older.dwFlags = flags;
        older.grbitEnabledProtocols = protocols;
        status_ = Acquire(&older);
    }
    ~Credentials() {
        if (status_ == SEC_E_OK) ::FreeCredentialsHandle(&handle_);
    }
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;

    SECURITY_STATUS Status() const { return status_; }
    CredHandle* Handle() { return &handle_; }

private:
    SECURITY_STATUS Acquire(void* data) {
        status_ = ::AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                              nullptr, data, nullptr, nullptr, &handle_, nullptr);
        return status_;
    }

    CredHandle handle_{};
    SECURITY_STATUS status_ = SEC_E_INTERNAL_ERROR;
};

// A token that InitializeSecurityContext allocated.
class ContextBuffer {
public:
    explicit ContextBuffer(const SecBuffer& buffer) : data_(buffer.pvBuffer), size_(buffer.cbBuffer) {}
    ~ContextBuffer() {
        if (data_ != nullptr) ::FreeContextBuffer(data_);
    }
    ContextBuffer(const ContextBuffer&) = delete;
    ContextBuffer& operator=(const ContextBuffer&) = delete;
    std::string_view Bytes() const {
        return data_ == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(data_), size_);
    }

private:
    void* data_;
    std::size_t size_;
};

// The alert with which a server ended the handshake, when it sent one before
// encryption began (a refused version, say); -1 when the bytes hold none.
int PlainAlert(std::string_view received) {
    while (received.size() >= 5) {
        const std::size_t length =
            static_cast<unsigned char>(received[3]) << 8 | static_cast<unsigned char>(received[4]);
        if (received[0] == 0x15 && length == 2 && received.size() >= 7) return static_cast<unsigned char>(received[6]);
        if (received.size() < 5 + length) break;
        received.remove_prefix(5 + length);
    }
    return -1;
}

std::string HandshakeFailure(SECURITY_STATUS status, int alert, const redis::TlsSettings& settings) {
    const std::string reason = SecurityStatusText(status);
    const std::string offered =
        "offered (" +
        (ProtocolFlags(settings.protocols) == 0 ? std::string("the system's") : Listed(settings.protocols)) + ")";
    constexpr int protocolVersion = 70, handshakeFailure = 40, unrecognizedName = 112, certificateRequired = 116;
    if (alert == protocolVersion || status == SEC_E_UNSUPPORTED_FUNCTION)
        return "the server refused the TLS versions " + offered + ": " + reason;
    if (alert == handshakeFailure || status == SEC_E_ALGORITHM_MISMATCH)
        return "the server found no TLS version and cipher in common with those " + offered + ": " + reason;
    if (alert == unrecognizedName) return "the server does not know the name " + settings.serverName + ": " + reason;
    if (alert == certificateRequired)
        return "the server requires a client certificate, which this client does not send: " + reason;
    if (alert >= 0) return "the server ended the TLS handshake with alert " + std::to_string(alert) + ": " + reason;
    return "the TLS handshake failed: " + reason;
}

enum class Progress { Complete, ContinueNeeded, NeedsMoreData };

// The TLS stream over the plain one. The reader thread (Receive) and a writer
// (Send) share the security context: each call on it runs under contextMutex_,
// never across a wait on the network. Records reach the wire in the order they
// were sealed because sealing and writing run under sendMutex_.
class SchannelStream final : public redis::Transport {
public:
    SchannelStream(std::unique_ptr<redis::Transport> stream, const redis::TlsSettings& settings)
        : stream_(std::move(stream)),
          settings_(settings),
          credentials_(ProtocolFlags(settings.protocols)),
          incoming_(incomingCapacity) {
        if (credentials_.Status() != SEC_E_OK) {
            const std::string reason = SecurityStatusText(credentials_.Status());
            if (ProtocolFlags(settings.protocols) != 0)
                throw TlsError("none of the TLS versions that sslProtocols names (" + Listed(settings.protocols) +
                               ") can be offered on this system: " + reason);
            throw TlsError("TLS cannot be set up on this system: " + reason);
        }
        // SNI carries host names only; an address is no name to send.
        if (!redis::ReadIpAddress(settings.serverName)) targetName_ = base::Utf8ToUtf16(settings.serverName);
    }

    ~SchannelStream() override {
        if (hasContext_) ::DeleteSecurityContext(&context_);
    }

    // The handshake, then the check of the server's certificate.
    void Handshake(Clock::time_point deadline) {
        try {
            Negotiate(deadline);
        } catch (const redis::ServerTimeoutError&) {
            // A server without TLS takes the greeting for the start of a
            // command and waits for its end.
            throw redis::ServerConnectionError(
                "the TLS handshake did not finish within the connect time-out; is ssl=true right for this port?");
        } catch (const TlsError&) {
            throw;
        } catch (const redis::ServerConnectionError&) {
            throw TlsError("the connection broke during the TLS handshake", std::current_exception());
        }
        PCCERT_CONTEXT certificate = nullptr;
        const SECURITY_STATUS status =
            ::QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate);
        if (status != SEC_E_OK || certificate == nullptr)
            throw TlsError("the server sent no certificate: " + SecurityStatusText(status));
        const std::unique_ptr<const CERT_CONTEXT, decltype(&::CertFreeCertificateContext)> owned(
            certificate, ::CertFreeCertificateContext);
        VerifyServerCertificate(*certificate, settings_.serverName, settings_.checkRevocation, deadline);
        ReadSizes();
    }

    void Send(std::string_view bytes, Clock::time_point deadline) override {
        std::unique_lock sending(sendMutex_);
        while (!bytes.empty()) {
            std::size_t filled = 0;
            {
                std::unique_lock context(contextMutex_);
                while (renegotiating_ && !stopped_) {
                    // New keys are being agreed: nothing is sealed until they are.
                    sending.unlock();
                    const auto agreed = [&] { return !renegotiating_ || stopped_; };
                    bool done = true;
                    if (deadline == NoDeadline()) {
                        renegotiated_.wait(context, agreed);
                    } else {
                        done = renegotiated_.wait_until(context, deadline, agreed);
                    }
                    context.unlock();
                    if (!done) throw redis::ServerTimeoutError("the server did not take the request in time");
                    sending.lock();
                    context.lock();
                }
                if (stopped_) throw redis::ServerConnectionError("the TLS stream is shut down");
                const std::size_t record = sizes_.cbHeader + sizes_.cbMaximumMessage + sizes_.cbTrailer;
                if (outgoing_.size() < recordsPerWrite * record) outgoing_.resize(recordsPerWrite * record);
                for (std::size_t n = 0; n < recordsPerWrite && !bytes.empty(); ++n) {
                    const std::size_t chunk = std::min<std::size_t>(bytes.size(), sizes_.cbMaximumMessage);
                    char* at = outgoing_.data() + filled;
                    std::memcpy(at + sizes_.cbHeader, bytes.data(), chunk);
                    SecBuffer buffers[4] = {
                        {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, at},
                        {static_cast<ULONG>(chunk), SECBUFFER_DATA, at + sizes_.cbHeader},
                        {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, at + sizes_.cbHeader + chunk},
                        {0, SECBUFFER_EMPTY, nullptr},
                    };
                    SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
                    const SECURITY_STATUS status = ::EncryptMessage(&context_, 0, &message, 0);
                    if (status != SEC_E_OK)
                        throw TlsError("the request could not be encrypted: " + SecurityStatusText(status));
                    filled += buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
                    bytes.remove_prefix(chunk);
                }
            }
            stream_->Send(std::string_view(outgoing_.data(), filled), deadline);
        }
    }

    using redis::Transport::Receive;
    std::size_t Receive(char* buffer, std::size_t capacity, Clock::time_point deadline) override {
        std::size_t given = 0;
        for (;;) {
            if (stopped_) return 0;
            const std::size_t taken = std::min(plainSize_, capacity - given);
            if (taken > 0) {
                std::memcpy(buffer + given, plain_, taken);
                plain_ += taken;
                plainSize_ -= taken;
                given += taken;
            }
            if (given == capacity || closed_) return given;
            // Everything already received is opened before the next wait.
            if (renegotiating_) {
                if (Renegotiate(deadline)) continue;
            } else if (incomingEnd_ > incomingStart_ && Decrypt()) {
                continue;
            }
            if (given > 0) return given;
            if (ReadMore(deadline) == 0) return 0;
        }
    }

    void Shutdown() noexcept override {
        if (!stopped_.exchange(true)) {
            SendCloseNotify();
            std::lock_guard context(contextMutex_);
            renegotiated_.notify_all();
        }
        stream_->Shutdown();
    }

private:
    // The messages of the handshake, until the system says it is complete.
    void Negotiate(Clock::time_point deadline) {
        Progress progress = Advance(true, deadline);
        bool first = true;
        while (progress != Progress::Complete) {
            if (progress == Progress::NeedsMoreData || incomingStart_ == incomingEnd_) {
                if (ReadMore(deadline) == 0)
                    throw TlsError("the server closed the connection during the TLS handshake");
                // A server without TLS answers the greeting in its own protocol.
                if (first && incoming_[0] != 0x15 && incoming_[0] != 0x16)
                    throw TlsError("the server did not answer in TLS: is ssl=true right for this port?");
                first = false;
            }
            progress = Advance(false, deadline);
        }
    }

    // One step of the handshake over the bytes received so far; sends what it
    // produced. The first step has no input and creates the context.
    Progress Advance(bool first, Clock::time_point deadline) {
        for (;;) {
            SecBuffer input[2] = {
                {static_cast<ULONG>(incomingEnd_ - incomingStart_), SECBUFFER_TOKEN, incoming_.data() + incomingStart_},
                {0, SECBUFFER_EMPTY, nullptr},
            };
            SecBufferDesc inputs{SECBUFFER_VERSION, 2, input};
            SecBuffer output[1] = {{0, SECBUFFER_TOKEN, nullptr}};
            SecBufferDesc outputs{SECBUFFER_VERSION, 1, output};
            ULONG attributes = 0;
            SECURITY_STATUS status;
            {
                std::lock_guard context(contextMutex_);
                status = ::InitializeSecurityContextW(
                    credentials_.Handle(), first ? nullptr : &context_,
                    targetName_.empty() ? nullptr : reinterpret_cast<wchar_t*>(targetName_.data()), requirements_, 0, 0,
                    first ? nullptr : &inputs, 0, first ? &context_ : nullptr, &outputs, &attributes, nullptr);
                if (first && !FAILED(status)) hasContext_ = true;
            }
            const ContextBuffer token(output[0]);
            const std::string_view received(incoming_.data() + incomingStart_, incomingEnd_ - incomingStart_);
            if (status == SEC_I_INCOMPLETE_CREDENTIALS && (requirements_ & ISC_REQ_USE_SUPPLIED_CREDS) == 0) {
                // The server asks for a client certificate: go on without one.
                requirements_ |= ISC_REQ_USE_SUPPLIED_CREDS;
                continue;
            }
            if (status == SEC_E_INCOMPLETE_MESSAGE) return Progress::NeedsMoreData;
            if (!first)
                incomingStart_ = incomingEnd_ - (input[1].BufferType == SECBUFFER_EXTRA ? input[1].cbBuffer : 0);
            if (!token.Bytes().empty()) {
                if (FAILED(status)) {
                    // The alert that tells the server why; the failure below is what counts.
                    try {
                        SendToken(token.Bytes(), deadline);
                    } catch (const std::exception&) {
                    }
                } else {
                    SendToken(token.Bytes(), deadline);
                }
            }
            if (status == SEC_E_OK) return Progress::Complete;
            if (status == SEC_I_CONTINUE_NEEDED) return Progress::ContinueNeeded;
            throw TlsError(HandshakeFailure(status, PlainAlert(received), settings_));
        }
    }

    // Opens the next record; false when it has not fully arrived.
    bool Decrypt() {
        SecBuffer buffers[4] = {
            {static_cast<ULONG>(incomingEnd_ - incomingStart_), SECBUFFER_DATA, incoming_.data() + incomingStart_},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr},
        };
        SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
        SECURITY_STATUS status;
        {
            std::lock_guard context(contextMutex_);
            status = ::DecryptMessage(&context_, &message, 0, nullptr);
            if (status == SEC_I_RENEGOTIATE) {
                renegotiating_ = true;
                renegotiationStarted_ = false;
            }
        }
        if (status == SEC_E_INCOMPLETE_MESSAGE) return false;
        if (status == SEC_I_CONTEXT_EXPIRED) {  // the server's close_notify
            closed_ = true;
            return true;
        }
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE)
            throw TlsError("the server's data could not be decrypted: " + SecurityStatusText(status));
        // Decrypted in place: the plain bytes lie inside incoming_, before the
        // extra ones (the next records). The first buffer became the header.
        std::size_t extra = 0;
        for (const SecBuffer& buffer : std::span(buffers).subspan(1)) {
            if (buffer.BufferType == SECBUFFER_DATA) {
                plain_ = static_cast<char*>(buffer.pvBuffer);
                plainSize_ = buffer.cbBuffer;
            }
            if (buffer.BufferType == SECBUFFER_EXTRA) extra = buffer.cbBuffer;
        }
        incomingStart_ = incomingEnd_ - extra;
        return true;
    }

    // The server renews the session (TLS 1.2) or sends a message of its own
    // after the handshake (TLS 1.3 tickets, key updates): the handshake takes
    // what DecryptMessage left, at once, even nothing. True when it took a step.
    bool Renegotiate(Clock::time_point deadline) {
        const bool asked = !renegotiationStarted_;
        renegotiationStarted_ = true;
        const bool nothingLeft = incomingStart_ == incomingEnd_;
        const Progress progress = Advance(false, deadline);
        // The client speaks next in a renewal; a system that wants to hear the
        // server first cannot renew (Wine), and waiting would never end.
        if (asked && nothingLeft && progress == Progress::NeedsMoreData)
            throw TlsError("the server asked to renegotiate the TLS session, which this system's TLS cannot do");
        if (progress == Progress::Complete) {
            std::lock_guard context(contextMutex_);
            renegotiating_ = false;
            ReadSizesLocked();
            renegotiated_.notify_all();
        }
        return progress != Progress::NeedsMoreData;
    }

    // Reads more of the stream behind the bytes not yet used; 0 once it ended.
    std::size_t ReadMore(Clock::time_point deadline) {
        if (incomingStart_ > 0) {
            std::memmove(incoming_.data(), incoming_.data() + incomingStart_, incomingEnd_ - incomingStart_);
            incomingEnd_ -= incomingStart_;
            incomingStart_ = 0;
        }
        if (incomingEnd_ == incoming_.size()) throw TlsError("the server sent a TLS record longer than TLS allows");
        const std::size_t received =
            stream_->Receive(incoming_.data() + incomingEnd_, incoming_.size() - incomingEnd_, deadline);
        incomingEnd_ += received;
        return received;
    }

    void SendToken(std::string_view token, Clock::time_point deadline) {
        std::lock_guard sending(sendMutex_);
        stream_->Send(token, deadline);
    }

    // Tells the server that no more data comes, where the system can say so
    // and no write is under way; the stream ends either way.
    void SendCloseNotify() noexcept {
        std::unique_lock sending(sendMutex_, std::try_to_lock);
        if (!sending.owns_lock() || !hasContext_) return;
        try {
            DWORD type = SCHANNEL_SHUTDOWN;
            SecBuffer control[1] = {{sizeof type, SECBUFFER_TOKEN, &type}};
            SecBufferDesc controls{SECBUFFER_VERSION, 1, control};
            SecBuffer output[1] = {{0, SECBUFFER_TOKEN, nullptr}};
            SecBufferDesc outputs{SECBUFFER_VERSION, 1, output};
            ULONG attributes = 0;
            SECURITY_STATUS status;
            {
                std::lock_guard context(contextMutex_);
                status = ::ApplyControlToken(&context_, &controls);
                if (status == SEC_E_OK)
                    status = ::InitializeSecurityContextW(credentials_.Handle(), &context_, nullptr, requirements_, 0,
                                                          0, nullptr, 0, nullptr, &outputs, &attributes, nullptr);
            }
            const ContextBuffer token(output[0]);
            if (!FAILED(status) && !token.Bytes().empty())
                stream_->Send(token.Bytes(), Clock::now() + std::chrono::milliseconds(200));
        } catch (const std::exception&) {
        }
    }

    void ReadSizes() {
        std::lock_guard context(contextMutex_);
        ReadSizesLocked();
    }

    void ReadSizesLocked() {
        const SECURITY_STATUS status = ::QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
        if (status != SEC_E_OK) throw TlsError("the TLS record sizes are unknown: " + SecurityStatusText(status));
    }

    std::unique_ptr<redis::Transport> stream_;
    const redis::TlsSettings settings_;
    std::u16string targetName_;
    Credentials credentials_;
    ULONG requirements_ = contextRequirements;

    std::mutex sendMutex_;
    std::vector<char> outgoing_;  // guarded by sendMutex_

    std::mutex contextMutex_;
    std::condition_variable renegotiated_;
    CtxtHandle context_{};
    bool hasContext_ = false;
    SecPkgContext_StreamSizes sizes_{};  // guarded by contextMutex_
    bool renegotiating_ = false;         // guarded by contextMutex_; written by the reader only
    bool renegotiationStarted_ = false;  // the reader's own

    // The reader's own: received bytes [incomingStart_, incomingEnd_) not yet
    // used, and decrypted ones not yet handed out.
    std::vector<char> incoming_;
    std::size_t incomingStart_ = 0, incomingEnd_ = 0;
    char* plain_ = nullptr;
    std::size_t plainSize_ = 0;
    bool closed_ = false;

    std::atomic<bool> stopped_{false};
};

}  // namespace

std::unique_ptr<redis::Transport> SchannelTlsProvider::Secure(std::unique_ptr<redis::Transport> stream,
                                                              const redis::TlsSettings& settings,
                                                              Clock::time_point deadline) {
    auto secured = std::make_unique<SchannelStream>(std::move(stream), settings);
    secured->Handshake(deadline);
    return secured;
}

}  // namespace win32
