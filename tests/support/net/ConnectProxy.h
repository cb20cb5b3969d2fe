// An HTTP proxy on a loopback port that opens CONNECT tunnels, for the tests
// of the client's tunnel: it can refuse every request (403, say), demand Basic
// credentials (407 without the right ones), or, as a relay, forward every
// connection to one port without being asked, so that a test sees exactly
// what the client sent. It keeps every request head and every byte that
// clients sent through it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

class ConnectProxy {
public:
    struct Options {
        std::string refusal{};      // a status line to answer every CONNECT with; empty: open tunnels
        std::string credentials{};  // "user:password" the client must give; empty: none asked
        int relayTo = 0;            // above 0: forward every connection to this loopback port, no CONNECT
    };

    explicit ConnectProxy(Options options);
    ConnectProxy() : ConnectProxy(Options{}) {}
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT", the tunnel keyword's value.
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Each request head as it came, up to its empty line.
    std::vector<std::string> RequestHeads() const;
    // Every byte that clients sent on through tunnels (or the relay).
    std::string FromClients() const;
    int TunnelsOpened() const;

private:
    struct Peer;
    void AcceptLoop();
    void Serve(const std::shared_ptr<Peer>& peer);
    void Pump(int client, int server);
    bool Authorized(const std::string& head) const;

    Options options_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    std::string fromClients_;
    int tunnels_ = 0;
    bool stopping_ = false;
    std::vector<std::shared_ptr<Peer>> peers_;
    std::thread acceptor_;
};

}  // namespace net_test
