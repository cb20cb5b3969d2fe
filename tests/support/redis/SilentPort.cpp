/*
 * Holds a loopback port in one of two silent states. For NeverAccepts the constructor fills the
 * listener's queue with its own connects and starts no thread; the system's TCP table then tells
 * how many more connects wait. For SaysNothing a thread polls the listener and its connections and
 * counts what it reads, until a byte in the wake pipe ends it. Its counters are shared with the
 * test under mutex_.
 */
#include "support/redis/SilentPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace redis_test {

namespace {

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// The connects in SYN-SENT towards the loopback port, from the system's TCP table.
int SynSentTowards(int port) {
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (remote == wanted && state == "02") ++count;
    }
    return count;
}

}  // namespace

SilentPort::SilentPort(Kind kind) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, kind == Kind::NeverAccepts ? 0 : 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::system_error(errno, std::system_category(), "listen");
    port_ = ntohs(address.sin_port);
    if (kind == Kind::NeverAccepts) {
        // Connects until one is left waiting: from then on the queue is full.
        const sockaddr_in target = LoopbackAddress(port_);
        for (int i = 0; i < 8; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            fillers_.push_back(filler);
            ::connect(filler, reinterpret_cast<const sockaddr*>(&target), sizeof target);
            pollfd done{filler, POLLOUT, 0};
            // A connect that completes makes its socket writable within the 200 ms; the first that
            // does not is left waiting and ends the loop.
            if (::poll(&done, 1, 200) == 0) break;
        }
        fillersWaiting_ = SynSentTowards(port_);
        if (fillersWaiting_ == 0) throw std::runtime_error("the listener's queue does not fill");
        return;
    }
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::system_error(errno, std::system_category(), "pipe");
    server_ = std::thread([this] { Serve(); });
}

SilentPort::~SilentPort() {
    // Only SaysNothing has a thread. It is joined before the descriptors are closed, since Serve
    // polls the listener and the pipe.
    if (server_.joinable()) {
        ::write(wake_[1], "x", 1);
        server_.join();
    }
    for (const int fd : fillers_) ::close(fd);
    for (const int fd : wake_)
        if (fd >= 0) ::close(fd);
    ::close(listener_);
}

void SilentPort::Serve() {
    std::vector<int> peers;
    for (;;) {
        // Rebuilt for each round: the pipe is at 0, the listener at 1, the peers from 2 on. A peer
        // accepted in this round is polled from the next, and erasing from peers leaves these
        // indexes alone.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const int peer : peers) watched.push_back({peer, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) break;
        std::lock_guard lock(mutex_);
        if (watched[1].revents != 0) {
            const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer >= 0) {
                peers.push_back(peer);
                ++accepted_;
                ++open_;
            }
        }
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            char buffer[4096];
            // The bytes are dropped but must be read: left unread, they would make poll return at
            // once in every round and hide the client's close behind them.
            const ssize_t received = ::recv(watched[i].fd, buffer, sizeof buffer, 0);
            if (received > 0) {
                bytes_ += static_cast<std::size_t>(received);
                continue;
            }
            ::close(watched[i].fd);
            std::erase(peers, watched[i].fd);
            --open_;
        }
        changed_.notify_all();
    }
    for (const int peer : peers) ::close(peer);
}

// With one filler left waiting and one client connect under way, the table shows 2 and this gives
// 1.
int SilentPort::ConnectsWaiting() const { return SynSentTowards(port_) - fillersWaiting_; }

std::size_t SilentPort::BytesReceived() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool SilentPort::WaitUntilAllClosed(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Also true when nothing has been accepted yet, so a caller first makes sure that its
    // connection has come.
    return changed_.wait_for(lock, timeout, [&] { return open_ == 0; });
}

int SilentPort::ConnectionsAccepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

}  // namespace redis_test
