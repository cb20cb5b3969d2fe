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
#include <string>
#include <system_error>
#include <utility>

#include "redis/RedisErrors.h"

namespace posix {

namespace {

using redis::Clock;
using redis::ServerConnectionError;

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

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

class SocketTransport final : public redis::Transport {
public:
    explicit SocketTransport(int fd) : fd_(fd) {}
    ~SocketTransport() override { ::close(fd_); }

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

    void Shutdown() noexcept override { ::shutdown(fd_, SHUT_RDWR); }

private:
    int fd_;
};

// Connects without blocking past the deadline, then makes the socket blocking
// as the transport expects.
void ConnectBefore(int fd, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
    if (::connect(fd, address, length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN && errno != EINTR) throw ServerConnectionError(ErrorText(errno));
        if (!Wait(fd, POLLOUT, MillisecondsUntil(deadline))) throw ServerConnectionError("connect timed out");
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

std::unique_ptr<redis::Transport> ConnectLocal(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        throw ServerConnectionError("the socket path must have 1 to " + std::to_string(sizeof address.sun_path - 1) +
                                    " bytes");
    std::memcpy(address.sun_path, path.data(), path.size());
    Socket socket(OpenSocket(AF_UNIX));
    ConnectBefore(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address, deadline);
    return std::make_unique<SocketTransport>(socket.Release());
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
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);

    // A name may stand for several addresses (::1 and 127.0.0.1): the first that answers wins.
    std::string lastError = "no address";
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        try {
            Socket socket(OpenSocket(address->ai_family));
            ConnectBefore(socket.Get(), address->ai_addr, address->ai_addrlen, deadline);
            // Requests are small and waited for: never hold one back to coalesce it.
            SetOption(socket.Get(), IPPROTO_TCP, TCP_NODELAY, 1);
            if (options.keepAliveSeconds > 0) {
                SetOption(socket.Get(), SOL_SOCKET, SO_KEEPALIVE, 1);
                SetOption(socket.Get(), IPPROTO_TCP, TCP_KEEPIDLE, options.keepAliveSeconds);
                SetOption(socket.Get(), IPPROTO_TCP, TCP_KEEPINTVL, options.keepAliveSeconds);
            }
            return std::make_unique<SocketTransport>(socket.Release());
        } catch (const ServerConnectionError& e) {
            lastError = e.what();
            if (Clock::now() >= deadline) break;
        }
    }
    throw ServerConnectionError(lastError);
}

}  // namespace

std::unique_ptr<redis::Transport> SocketTransportFactory::Connect(const redis::Endpoint& endpoint,
                                                                  const redis::TransportOptions& options,
                                                                  Clock::time_point deadline) {
    if (endpoint.kind == redis::EndpointKind::Socket) return ConnectLocal(endpoint.host, deadline);
    return ConnectTcp(endpoint, options, deadline);
}

}  // namespace posix
