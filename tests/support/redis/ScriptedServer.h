// A RESP server on a loopback port that answers as its script says, for what a
// real server will not do on demand: stall, answer with an error or an
// unexpected type, split or coalesce replies, drop the connection mid-reply,
// claim an old version, demand a password. It records every request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "redis/Endpoint.h"

namespace redis_test {

using Request = std::vector<std::string>;  // command name first, as sent

// What the server does with one request.
struct Action {
    std::string bytes;                   // sent as they stand: any RESP, malformed too
    std::size_t chunk = 0;               // 0: one write; n: writes of n bytes with a pause between
    bool hold = false;                   // keep the bytes back; they go out in one write with the next reply
    bool close = false;                  // close the connection once the bytes are out
    std::chrono::milliseconds delay{0};  // a pause before the bytes go out

    static Action Send(std::string bytes) { return {std::move(bytes)}; }
    static Action Split(std::string bytes, std::size_t chunk = 1) { return {std::move(bytes), chunk}; }
    static Action Hold(std::string bytes = {}) { return {std::move(bytes), 0, true}; }
    static Action Stall() { return Hold(); }
    static Action Drop(std::string partial = {}) { return {std::move(partial), 0, false, true}; }
    static Action After(std::chrono::milliseconds delay, std::string bytes) {
        return {std::move(bytes), 0, false, false, delay};
    }
};

// The script: an action for a request, or nullopt for the standard answer.
using Script = std::function<std::optional<Action>(const Request&)>;

class ScriptedServer {
public:
    explicit ScriptedServer(Script script = {});
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Bytes sent to every connection as soon as it is accepted, before any
    // request: how a server turns connections away (too many clients).
    void Greet(Action greeting);

    int Port() const { return port_; }
    redis::Endpoint EndPoint() const { return {redis::EndpointKind::IPv4, "127.0.0.1", port_}; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Every request so far, over all connections, in the order they came.
    std::vector<Request> Requests() const;
    // The requests whose command (ignoring case) is name.
    std::vector<Request> Requests(const std::string& name) const;
    // The requests that came before the server had answered the request before
    // them on their connection (pipelined, or sent while an answer was held back).
    std::vector<Request> RequestsAhead() const;
    // Waits until count requests named name have come; false on time-out.
    bool WaitForRequests(const std::string& name, std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    int ConnectionsAccepted() const;
    // Connections that have ended (either side closed them).
    int ConnectionsEnded() const;
    // Waits until count connections have ended; false on time-out.
    bool WaitForConnectionsEnded(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The answer a server of version versionText gives without a script:
    // handshake commands succeed, PING pongs, QUIT says OK and closes.
    static Action StandardAnswer(const Request& request, const std::string& versionText = "7.0.15");

private:
    struct Peer;
    void AcceptLoop();
    void Serve(std::shared_ptr<Peer> peer);

    Script script_;
    std::optional<Action> greeting_;  // guarded by mutex_
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable requestArrived_;
    std::vector<Request> requests_;
    std::vector<Request> ahead_;
    std::vector<std::shared_ptr<Peer>> peers_;
    int accepted_ = 0;
    int ended_ = 0;
    bool stopping_ = false;
    std::thread acceptor_;
};

// Bytes of common replies, to keep scripts short.
std::string SimpleText(const std::string& text);
std::string ErrorText(const std::string& text);
std::string Bulk(const std::string& bytes);
std::string Integer(long long value);
std::string ArrayOf(const std::vector<std::string>& encodedElements);
inline const std::string nilBulk = "$-1\r\n";

}  // namespace redis_test
