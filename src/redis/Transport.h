// The byte stream a connection runs on, and the factory that opens one to an
// endpoint. Each operating system installs its factory at start-up as a
// platform service (platform::Service<redis::TransportFactory>).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stop_token>
#include <string_view>

#include "redis/Endpoint.h"

namespace redis {

using Clock = std::chrono::steady_clock;

struct TransportOptions {
    int keepAliveSeconds = 0;  // above 0: TCP keep-alive probes after this much silence
    // Once requested, ends the connect wait and shuts the stream down, for the stream's whole life.
    std::stop_token stop;
};

class Transport {
public:
    virtual ~Transport() = default;

    // Writes every byte before the deadline. Throws ServerTimeoutError when the
    // peer does not take them in time (some may have gone out), and
    // ServerConnectionError when the stream fails.
    virtual void Send(std::string_view bytes, Clock::time_point deadline) = 0;

    // Waits for bytes until the deadline and copies up to capacity of them into
    // buffer; 0 once the peer has closed the stream or Shutdown was called.
    // Throws ServerTimeoutError when the deadline passes first, and
    // ServerConnectionError when the stream fails. Handshakes read with a
    // deadline; a connection's reader waits without one (NoDeadline).
    virtual std::size_t Receive(char* buffer, std::size_t capacity, Clock::time_point deadline) = 0;
    std::size_t Receive(char* buffer, std::size_t capacity) { return Receive(buffer, capacity, NoDeadline()); }

    static constexpr Clock::time_point NoDeadline() { return Clock::time_point::max(); }

    // Ends the stream both ways; a Receive waiting on another thread returns.
    // Safe from any thread, any number of times.
    virtual void Shutdown() noexcept = 0;
};

// The callback by which a transport shuts itself down when its stop is requested.
struct ShutdownOnStop {
    Transport* transport;
    void operator()() const noexcept { transport->Shutdown(); }
};

class TransportFactory {
public:
    virtual ~TransportFactory() = default;

    // Resolves and connects before the deadline. Throws ServerConnectionError
    // whose message says what failed (the caller names the endpoint).
    virtual std::unique_ptr<Transport> Connect(const Endpoint& endpoint, const TransportOptions& options,
                                               Clock::time_point deadline) = 0;
};

}  // namespace redis
