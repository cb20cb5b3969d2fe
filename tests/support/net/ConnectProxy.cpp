/*
 * Runs one accepting thread and one thread per client. AcceptLoop hands each accepted socket to
 * Serve, which either pumps it straight to the relay port or reads a CONNECT head, answers it and,
 * when a tunnel opens, pumps bytes between client and target. The heads, the tunnel count and the
 * client bytes are written by client threads and read by the test, so mutex_ guards them, together
 * with stopping_ and the list of peers. The destructor stops accepting first and ends the clients
 * afterwards.
 */
#include "support/net/ConnectProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace net_test {

namespace {

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into a
// false result instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The request head, read one byte at a time so that nothing of the tunnel is taken.
std::string ReadHead(int fd) {
    // Reading also stops at 16384 bytes or when the client closes, so the result may be an
    // incomplete head.
    std::string head;
    char byte = 0;
    while (head.size() < 16384 && !head.ends_with("\r\n\r\n") && ::recv(fd, &byte, 1, 0) == 1) head += byte;
    return head;
}

int ConnectTo(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // Tries the addresses in turn; a failed connect puts fd back to -1, which keeps the loop
    // going.
    for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

std::string Base64Decoded(std::string_view text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const std::size_t value = digits.find(c);
        if (value == std::string::npos) break;  // '=' or the end of the token
        // Only the low count bits still matter, so older ones may shift out at the top. "TWE="
        // gives 19, 22 and 4: after two digits count is 12, 'M' comes out and 4 bits stay; the
        // third makes 10, 'a' comes out, 2 bits stay, and '=' ends the loop.
        bits = bits << 6 | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xff);
        }
    }
    return out;
}

}  // namespace

// The destructor closes client only after joining the thread, so the descriptor number cannot be
// reused while Serve still works on it.
struct ConnectProxy::Peer {
    int client;
    std::thread thread;
};

ConnectProxy::ConnectProxy(Options options) : options_(std::move(options)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, so the system picks a free port, and getsockname writes it back into
    // address.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::system_error(errno, std::system_category(), "proxy listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

ConnectProxy::~ConnectProxy() {
    std::vector<std::shared_ptr<Peer>> peers;
    {
        // AcceptLoop adds a peer only under this lock and while stopping_ is false, so the copy
        // taken here misses none.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        peers = peers_;
    }
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    // Wakes client threads blocked in poll or recv; the joins below would otherwise wait for the
    // clients to leave.
    for (const auto& peer : peers) ::shutdown(peer->client, SHUT_RDWR);
    for (const auto& peer : peers) {
        peer->thread.join();
        ::close(peer->client);
    }
    ::close(listener_);
}

std::vector<std::string> ConnectProxy::RequestHeads() const {
    std::lock_guard lock(mutex_);
    return heads_;
}

std::string ConnectProxy::FromClients() const {
    std::lock_guard lock(mutex_);
    return fromClients_;
}

int ConnectProxy::TunnelsOpened() const {
    std::lock_guard lock(mutex_);
    return tunnels_;
}

void ConnectProxy::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Held until peer->thread is set, so the destructor cannot copy a peer whose thread is not
        // there to join.
        std::lock_guard lock(mutex_);
        if (fd < 0 || stopping_) {
            if (fd >= 0) ::close(fd);
            if (stopping_ || (errno != EINTR && errno != ECONNABORTED)) return;
            continue;
        }
        auto peer = std::make_shared<Peer>(Peer{fd, {}});
        peers_.push_back(peer);
        peer->thread = std::thread([this, peer] { Serve(peer); });
    }
}

bool ConnectProxy::Authorized(const std::string& head) const {
    if (options_.credentials.empty()) return true;
    const std::string field = "\r\nProxy-Authorization: Basic ";
    const std::size_t at = head.find(field);
    if (at == std::string::npos) return false;
    const std::size_t start = at + field.size();
    // If no line break follows, find gives npos and substr cuts the oversized count to the end of
    // the head.
    return Base64Decoded(std::string_view(head).substr(start, head.find("\r\n", start) - start)) ==
           options_.credentials;
}

void ConnectProxy::Serve(const std::shared_ptr<Peer>& peer) {
    const int client = peer->client;
    if (options_.relayTo > 0) {
        const int server = ConnectTo("127.0.0.1", std::to_string(options_.relayTo));
        if (server >= 0) Pump(client, server);
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    const std::string head = ReadHead(client);
    {
        // The head is recorded before any answer goes out, so a test that has its answer also
        // finds the head.
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
    }
    // "CONNECT host:port HTTP/1.1"
    const std::size_t space = head.find(' '), second = head.find(' ', space + 1);
    const std::string authority = head.starts_with("CONNECT ") && second != std::string::npos
                                      ? head.substr(space + 1, second - space - 1)
                                      : std::string();
    // The last colon splits off the port because an IPv6 host has colons of its own: "[::1]:443"
    // splits at 5 into "[::1]" and "443", and the brackets then go.
    const std::size_t colon = authority.rfind(':');
    std::string host = authority.substr(0, colon);
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    int server = -1;
    // The order matters: the target is contacted only once the request is well formed, not refused
    // and authorized.
    if (authority.empty() || colon == std::string::npos) {
        SendAll(client, "HTTP/1.1 400 Bad Request\r\n\r\n");
    } else if (!options_.refusal.empty()) {
        SendAll(client, options_.refusal + "\r\nContent-Length: 0\r\n\r\n");
    } else if (!Authorized(head)) {
        SendAll(client,
                "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n\r\n");
    } else if ((server = ConnectTo(host, authority.substr(colon + 1))) < 0) {
        SendAll(client, "HTTP/1.1 502 Bad Gateway\r\n\r\n");
    } else {
        {
            // Counted before the 200 goes out, so a client that has seen the answer also finds its
            // tunnel counted.
            std::lock_guard lock(mutex_);
            ++tunnels_;
        }
        if (SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n")) Pump(client, server);
    }
    ::shutdown(client, SHUT_RDWR);
}

// Copies both ways until either side ends, keeping what the client sent.
void ConnectProxy::Pump(int client, int server) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    for (bool open = true; open;) {
        if (::poll(ends, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2 && open; ++i) {
            if (ends[i].revents == 0) continue;
            const ssize_t n = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                open = false;
                break;
            }
            if (i == 0) {
                // The bytes are kept before they are forwarded, so once the server reacts to them
                // FromClients already shows them.
                std::lock_guard lock(mutex_);
                fromClients_.append(buffer, static_cast<std::size_t>(n));
            }
            open = SendAll(ends[1 - i].fd, std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    }
    ::shutdown(server, SHUT_RDWR);
    ::close(server);
}

}  // namespace net_test
