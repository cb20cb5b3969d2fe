#include "posix/SocketTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "redis/FirstAnswering.h"
#include "redis/RedisErrors.h"

namespace posix {

namespace {

using redis::Clock;
using redis::ServerConnectionError;

constexpr const char* stoppedText = "connecting was stopped";

std::string ErrorText(int error) { return std::system_category().message(error); }

// Milliseconds left until the deadline for poll(), rounded up so that a wait
// never ends just before it; 0 once it has passed.
int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
}

// Waits for the socket to become ready for events; false when the time-out
// passed first. A negative time-out waits without limit.
bool Wait(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) throw ServerConnectionError("poll failed: " + ErrorText(errno));
    }
}

class SocketTransport final : public redis::Transport {
public:
    // Owns fd from the start, so that the stop reaches the connect's wait as well.
    SocketTransport(int fd, const std::stop_token& stop) : fd_(fd) {
        stopping_.emplace(stop, redis::ShutdownOnStop{this});
    }
    ~SocketTransport() override {
        // A stop under way finishes before the descriptor can be reused.
        stopping_.reset();
        ::close(fd_);
    }
    SocketTransport(const SocketTransport&) = delete;
    SocketTransport& operator=(const SocketTransport&) = delete;

    int Fd() const { return fd_; }

    // The socket blocks, so that a read is one call; a send never blocks, so
    // that it can give up at its deadline.
    void Send(std::string_view bytes, Clock::time_point deadline) override {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!Wait(fd_, POLLOUT, MillisecondsUntil(deadline)))
                    throw redis::ServerTimeoutError("the server did not take the request in time");
            } else if (errno != EINTR) {
                throw ServerConnectionError(ErrorText(errno));
            }
        }
    }

    using redis::Transport::Receive;
    std::size_t Receive(char* buffer, std::size_t capacity, Clock::time_point deadline) override {
        for (;;) {
            // Without a deadline the blocking recv is the whole wait.
            if (deadline != NoDeadline() && !Wait(fd_, POLLIN, MillisecondsUntil(deadline)))
                throw redis::ServerTimeoutError("the server did not answer in time");
            const ssize_t received = ::recv(fd_, buffer, capacity, 0);  // Shutdown wakes it
            if (received >= 0) return static_cast<std::size_t>(received);
            if (errno != EINTR) throw ServerConnectionError(ErrorText(errno));
        }
    }

    // Also ends a connect under way: its wait returns with the socket reset.
    void Shutdown() noexcept override { ::shutdown(fd_, SHUT_RDWR); }

private:
    int fd_;
    std::optional<std::stop_callback<redis::ShutdownOnStop>> stopping_;
};

// Connects without blocking past the deadline or the stop, then makes the
// socket blocking as the transport expects.
void ConnectBefore(int fd, const sockaddr* address, socklen_t length, Clock::time_point deadline,
                   const std::stop_token& stop) {
    if (::connect(fd, address, length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN && errno != EINTR) throw ServerConnectionError(ErrorText(errno));
        // A stop from now on finds the connect under way, whose wait its
        // shutdown ends; one that came before is seen here.
        if (stop.stop_requested()) throw ServerConnectionError(stoppedText);
        const bool ready = Wait(fd, POLLOUT, MillisecondsUntil(deadline));
        if (stop.stop_requested()) throw ServerConnectionError(stoppedText);
        if (!ready) throw ServerConnectionError("connect timed out");
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        if (error != 0) throw ServerConnectionError(ErrorText(error));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw ServerConnectionError("cannot make the socket blocking: " + ErrorText(errno));
}

int OpenSocket(int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw ServerConnectionError("cannot create a socket: " + ErrorText(errno));
    return fd;
}

void SetOption(int fd, int level, int name, int value) {
    if (::setsockopt(fd, level, name, &value, sizeof value) != 0)
        throw ServerConnectionError("cannot set a socket option: " + ErrorText(errno));
}

std::unique_ptr<redis::Transport> ConnectLocal(const std::string& path, const std::stop_token& stop,
                                               Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        throw ServerConnectionError("the socket path must have 1 to " + std::to_string(sizeof address.sun_path - 1) +
                                    " bytes");
    std::memcpy(address.sun_path, path.data(), path.size());
    auto transport = std::make_unique<SocketTransport>(OpenSocket(AF_UNIX), stop);
    ConnectBefore(transport->Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address, deadline, stop);
    return transport;
}

// Connects to one address, with the options a TCP stream takes.
std::unique_ptr<redis::Transport> ConnectAddress(const addrinfo& address, const redis::TransportOptions& options,
                                                 Clock::time_point deadline) {
    auto transport = std::make_unique<SocketTransport>(OpenSocket(address.ai_family), options.stop);
    const int fd = transport->Fd();
    ConnectBefore(fd, address.ai_addr, address.ai_addrlen, deadline, options.stop);
    // Requests are small and waited for: never hold one back to coalesce it.
    SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    if (options.keepAliveSeconds > 0) {
        SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
        SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, options.keepAliveSeconds);
        SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, options.keepAliveSeconds);
    }
    return transport;
}

std::unique_ptr<redis::Transport> ConnectTcp(const redis::Endpoint& endpoint, const redis::TransportOptions& options,
                                             Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | (endpoint.kind == redis::EndpointKind::Name ? 0 : AI_NUMERICHOST);
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found);
    if (status != 0) {
        throw ServerConnectionError("cannot resolve the host name: " +
                                    std::string(status == EAI_SYSTEM ? ErrorText(errno) : ::gai_strerror(status)));
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);

    std::vector<redis::AddressAttempt> attempts;
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next)
        attempts.push_back([&, address] { return ConnectAddress(*address, options, deadline); });
    return redis::ConnectFirstAnswering(attempts, deadline, options.stop);
}

}  // namespace

std::unique_ptr<redis::Transport> SocketTransportFactory::Connect(const redis::Endpoint& endpoint,
                                                                  const redis::TransportOptions& options,
                                                                  Clock::time_point deadline) {
    if (options.stop.stop_requested()) throw ServerConnectionError(stoppedText);
    if (endpoint.kind == redis::EndpointKind::Socket) return ConnectLocal(endpoint.host, options.stop, deadline);
    return ConnectTcp(endpoint, options, deadline);
}

}  // namespace posix
