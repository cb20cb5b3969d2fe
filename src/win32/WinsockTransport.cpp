#include "win32/WinsockTransport.h"

#include <windows.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <afunix.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mstcpip.h>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/Utf.h"
#include "redis/FirstAnswering.h"
#include "redis/RedisErrors.h"

namespace win32 {

namespace {

using redis::Clock;
using redis::ServerConnectionError;

// How long a receive with a deadline (a handshake's) waits in one go before it
// looks at its stop flag.
constexpr long readSliceMs = 100;

std::string ErrorText(int error) {
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        message = base::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
        ::LocalFree(text);
    }
    while (!message.empty() &&
           (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "Winsock error " + std::to_string(error) : message;
}

void StartWinsock() {
    static std::once_flag once;
    static int status = 0;
    std::call_once(once, [] {
        WSADATA data;
        status = ::WSAStartup(MAKEWORD(2, 2), &data);
    });
    if (status != 0) throw ServerConnectionError("Winsock could not start: " + ErrorText(status));
}

long MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > LONG_MAX ? LONG_MAX : static_cast<long>(left);
}

// Waits until the socket is readable or writable (or has failed); false when
// the time-out passed first.
bool Wait(SOCKET socket, bool write, long timeoutMs) {
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int count = ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &timeout);
    if (count == SOCKET_ERROR) throw ServerConnectionError("select failed: " + ErrorText(::WSAGetLastError()));
    return count > 0;
}

class WinsockTransport final : public redis::Transport {
public:
    // Owns the socket from the start, so that the stop reaches the connect's wait as well.
    WinsockTransport(SOCKET socket, const std::stop_token& stop)
        : socket_(socket), received_(::WSACreateEvent()), stopEvent_(::WSACreateEvent()) {
        if (stopEvent_ == WSA_INVALID_EVENT) {
            const int error = ::WSAGetLastError();
            Close();
            throw ServerConnectionError("cannot create an event: " + ErrorText(error));
        }
        stopping_.emplace(stop, redis::ShutdownOnStop{this});
    }
    ~WinsockTransport() override {
        // A stop under way finishes before the socket and its events go.
        stopping_.reset();
        Close();
    }
    WinsockTransport(const WinsockTransport&) = delete;
    WinsockTransport& operator=(const WinsockTransport&) = delete;

    SOCKET Get() const { return socket_; }

    // Connects before the deadline, unless Shutdown (the stop) ends the wait
    // first; the socket stays non-blocking, with no events selected.
    void Connect(const sockaddr* address, int length, Clock::time_point deadline) {
        const WSAEVENT connected = ::WSACreateEvent();
        if (connected == WSA_INVALID_EVENT)
            throw ServerConnectionError("cannot create an event: " + ErrorText(::WSAGetLastError()));
        const struct Closing {
            WSAEVENT event;
            SOCKET socket;
            ~Closing() {
                ::WSAEventSelect(socket, nullptr, 0);
                ::WSACloseEvent(event);
            }
        } closing{connected, socket_};
        if (::WSAEventSelect(socket_, connected, FD_CONNECT) != 0)
            throw ServerConnectionError("cannot wait for the connection: " + ErrorText(::WSAGetLastError()));
        if (::connect(socket_, address, length) == 0) return;
        const int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK) throw ServerConnectionError(ErrorText(error));
        const WSAEVENT events[] = {connected, stopEvent_};
        const DWORD woken =
            ::WSAWaitForMultipleEvents(2, events, FALSE, static_cast<DWORD>(MillisecondsUntil(deadline)), FALSE);
        if (stopped_) throw ServerConnectionError("connecting was stopped");
        if (woken == WSA_WAIT_TIMEOUT) throw ServerConnectionError("connect timed out");
        if (woken == WSA_WAIT_FAILED)
            throw ServerConnectionError("waiting for the connection failed: " + ErrorText(::WSAGetLastError()));
        WSANETWORKEVENTS happened{};
        if (::WSAEnumNetworkEvents(socket_, connected, &happened) != 0)
            throw ServerConnectionError(ErrorText(::WSAGetLastError()));
        if ((happened.lNetworkEvents & FD_CONNECT) == 0) throw ServerConnectionError("connect timed out");
        if (happened.iErrorCode[FD_CONNECT_BIT] != 0)
            throw ServerConnectionError(ErrorText(happened.iErrorCode[FD_CONNECT_BIT]));
    }

    void Send(std::string_view bytes, Clock::time_point deadline) override {
        while (!bytes.empty()) {
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
            const int sent = ::send(socket_, bytes.data(), chunk, 0);
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
                continue;
            }
            const int error = ::WSAGetLastError();
            if (error != WSAEWOULDBLOCK) throw ServerConnectionError(ErrorText(error));
            if (!Wait(socket_, true, MillisecondsUntil(deadline)))
                throw redis::ServerTimeoutError("the server did not take the request in time");
        }
    }

    using redis::Transport::Receive;
    std::size_t Receive(char* buffer, std::size_t capacity, Clock::time_point deadline) override {
        if (deadline == NoDeadline() && received_ != WSA_INVALID_EVENT) {
            if (const auto received = ReceiveWaiting(buffer, capacity)) return *received;
        }
        const int size = static_cast<int>(std::min<std::size_t>(capacity, INT_MAX));
        for (;;) {
            if (stopped_) return 0;
            const long slice =
                deadline == NoDeadline() ? readSliceMs : std::min(readSliceMs, MillisecondsUntil(deadline));
            if (!Wait(socket_, false, slice)) {
                if (Clock::now() >= deadline) throw redis::ServerTimeoutError("the server did not answer in time");
                continue;
            }
            const int received = ::recv(socket_, buffer, size, 0);
            if (received >= 0) return static_cast<std::size_t>(received);
            const int error = ::WSAGetLastError();
            if (stopped_) return 0;  // the stream was shut down under the wait
            if (error != WSAEWOULDBLOCK) throw ServerConnectionError(ErrorText(error));
        }
    }

    void Shutdown() noexcept override {
        stopped_ = true;
        ::WSASetEvent(stopEvent_);  // ends a connect's wait
        ::shutdown(socket_, SD_BOTH);
        // A receive under way ends with the shutdown; cancelling it as well
        // makes sure wherever shutdown alone would not.
        ::CancelIoEx(reinterpret_cast<HANDLE>(socket_), nullptr);
    }

private:
    // The reader's wait: one overlapped receive, completed by the bytes (or by
    // Shutdown), with no select before it. Under Wine this is the cheapest of
    // the ways to wait (bench/windows/WineFloor.cpp measures them).
    // nullopt where the socket takes no overlapped receive: the caller waits otherwise.
    std::optional<std::size_t> ReceiveWaiting(char* buffer, std::size_t capacity) {
        if (stopped_) return 0;
        WSABUF slice{static_cast<ULONG>(std::min<std::size_t>(capacity, ULONG_MAX)), buffer};
        WSAOVERLAPPED overlapped{};
        overlapped.hEvent = received_;
        DWORD received = 0;
        DWORD flags = 0;
        if (::WSARecv(socket_, &slice, 1, &received, &flags, &overlapped, nullptr) != 0) {
            const int error = ::WSAGetLastError();
            if (error == WSAEWOULDBLOCK) return std::nullopt;
            if (error != WSA_IO_PENDING) {
                if (stopped_) return 0;
                throw ServerConnectionError(ErrorText(error));
            }
            if (!::WSAGetOverlappedResult(socket_, &overlapped, &received, TRUE, &flags)) {
                const int failed = ::WSAGetLastError();
                if (stopped_) return 0;
                throw ServerConnectionError(ErrorText(failed));
            }
        }
        return std::size_t{received};
    }

    void Close() noexcept {
        ::closesocket(socket_);
        if (received_ != WSA_INVALID_EVENT) ::WSACloseEvent(received_);
        if (stopEvent_ != WSA_INVALID_EVENT) ::WSACloseEvent(stopEvent_);
    }

    SOCKET socket_;
    WSAEVENT received_;   // one for the life of the stream, reused by every receive
    WSAEVENT stopEvent_;  // set by Shutdown, for good
    std::atomic<bool> stopped_{false};
    std::optional<std::stop_callback<redis::ShutdownOnStop>> stopping_;
};

SOCKET OpenSocket(int family, int protocol) {
    const SOCKET socket =
        ::WSASocketW(family, SOCK_STREAM, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT | WSA_FLAG_OVERLAPPED);
    if (socket == INVALID_SOCKET) {
        const int error = ::WSAGetLastError();
        if (family == AF_UNIX && (error == WSAEAFNOSUPPORT || error == WSAEPROTONOSUPPORT || error == WSAEINVAL))
            throw ServerConnectionError("Unix-domain sockets are not available on this system");
        throw ServerConnectionError("cannot create a socket: " + ErrorText(error));
    }
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        const int error = ::WSAGetLastError();
        ::closesocket(socket);
        throw ServerConnectionError("cannot make a socket non-blocking: " + ErrorText(error));
    }
    return socket;
}

void SetOption(SOCKET socket, int level, int name, int value) {
    if (::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value) != 0)
        throw ServerConnectionError("cannot set a socket option: " + ErrorText(::WSAGetLastError()));
}

void SetKeepAlive(SOCKET socket, int seconds) {
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = static_cast<ULONG>(seconds) * 1000;
    values.keepaliveinterval = static_cast<ULONG>(seconds) * 1000;
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) != 0)
        throw ServerConnectionError("cannot turn on keep-alive: " + ErrorText(::WSAGetLastError()));
}

std::unique_ptr<redis::Transport> ConnectLocal(const std::string& path, const std::stop_token& stop,
                                               Clock::time_point deadline) {
    SOCKADDR_UN address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        throw ServerConnectionError("the socket path must have 1 to " + std::to_string(sizeof address.sun_path - 1) +
                                    " bytes");
    std::memcpy(address.sun_path, path.data(), path.size());
    auto transport = std::make_unique<WinsockTransport>(OpenSocket(AF_UNIX, 0), stop);
    transport->Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address, deadline);
    return transport;
}

// Connects to one address, with the options a TCP stream takes.
std::unique_ptr<redis::Transport> ConnectAddress(const ADDRINFOW& address, const redis::TransportOptions& options,
                                                 Clock::time_point deadline) {
    auto transport =
        std::make_unique<WinsockTransport>(OpenSocket(address.ai_family, address.ai_protocol), options.stop);
    transport->Connect(address.ai_addr, static_cast<int>(address.ai_addrlen), deadline);
    // Requests are small and waited for: never hold one back to coalesce it.
    SetOption(transport->Get(), IPPROTO_TCP, TCP_NODELAY, 1);
    if (options.keepAliveSeconds > 0) SetKeepAlive(transport->Get(), options.keepAliveSeconds);
    return transport;
}

std::unique_ptr<redis::Transport> ConnectTcp(const redis::Endpoint& endpoint, const redis::TransportOptions& options,
                                             Clock::time_point deadline) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | (endpoint.kind == redis::EndpointKind::Name ? 0 : AI_NUMERICHOST);
    const std::u16string host = base::Utf8ToUtf16(std::string_view(endpoint.host));
    const std::u16string port = base::Widen(std::to_string(endpoint.port));
    ADDRINFOW* found = nullptr;
    const int status = ::GetAddrInfoW(reinterpret_cast<const wchar_t*>(host.c_str()),
                                      reinterpret_cast<const wchar_t*>(port.c_str()), &hints, &found);
    if (status != 0) throw ServerConnectionError("cannot resolve the host name: " + ErrorText(status));
    const std::unique_ptr<ADDRINFOW, void (*)(ADDRINFOW*)> addresses(found, ::FreeAddrInfoW);

    std::vector<redis::AddressAttempt> attempts;
    for (const ADDRINFOW* address = addresses.get(); address != nullptr; address = address->ai_next)
        attempts.push_back([&, address] { return ConnectAddress(*address, options, deadline); });
    return redis::ConnectFirstAnswering(attempts, deadline, options.stop);
}

}  // namespace

std::unique_ptr<redis::Transport> WinsockTransportFactory::Connect(const redis::Endpoint& endpoint,
                                                                   const redis::TransportOptions& options,
                                                                   Clock::time_point deadline) {
    StartWinsock();
    if (options.stop.stop_requested()) throw ServerConnectionError("connecting was stopped");
    if (endpoint.kind == redis::EndpointKind::Socket) return ConnectLocal(endpoint.host, options.stop, deadline);
    return ConnectTcp(endpoint, options, deadline);
}

}  // namespace win32
