// A loopback port that never answers, for the waits of a client that only a
// time-out or a stop ends:
//   NeverAccepts: the listener's queue is full and nothing takes from it, so
//     the system drops every new connection's first packet: a connect there
//     waits until its own time-out.
//   SaysNothing: every connection is accepted and read, and never answered,
//     so any handshake over it (Redis, TLS, an HTTP proxy's) waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace redis_test {

class SilentPort {
public:
    enum class Kind { NeverAccepts, SaysNothing };

    explicit SilentPort(Kind kind);
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int Port() const { return port_; }

    // NeverAccepts: the connects to the port still waiting, besides the ones
    // that keep its queue full (as the system's TCP table shows them).
    int ConnectsWaiting() const;
    // SaysNothing: the bytes that have come over all connections.
    std::size_t BytesReceived() const;
    // SaysNothing: waits until every connection accepted so far has been
    // closed by its client; false on time-out.
    bool WaitUntilAllClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    int ConnectionsAccepted() const;

private:
    void Serve();

    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};    // written to end Serve
    std::vector<int> fillers_;  // NeverAccepts: the connects that fill the queue
    int fillersWaiting_ = 0;    // of them, those the system left waiting
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t bytes_ = 0;  // guarded
    int accepted_ = 0;       // guarded
    int open_ = 0;           // guarded
    std::thread server_;
};

}  // namespace redis_test
