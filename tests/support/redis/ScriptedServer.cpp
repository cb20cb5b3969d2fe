#include "support/redis/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "redis/LetterCase.h"
#include "redis/RespReader.h"

namespace redis_test {

using redis::AsciiUpperCase;
using redis::ProtocolError;
using redis::RespReader;

namespace {

// A pause between the pieces of a split reply, so that they arrive as separate reads.
constexpr auto chunkPause = std::chrono::milliseconds(2);

bool WriteAll(int fd, const std::string& bytes, std::size_t chunk) {
    const std::size_t step = chunk == 0 ? bytes.size() : chunk;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        if (chunk != 0 && at != 0) std::this_thread::sleep_for(chunkPause);
        std::size_t sent = 0;
        const std::size_t size = std::min(step, bytes.size() - at);
        while (sent < size) {
            const ssize_t n = ::send(fd, bytes.data() + at + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
    }
    return true;
}

}  // namespace

std::string SimpleText(const std::string& text) { return "+" + text + "\r\n"; }
std::string ErrorText(const std::string& text) { return "-" + text + "\r\n"; }
std::string Bulk(const std::string& bytes) { return "$" + std::to_string(bytes.size()) + "\r\n" + bytes + "\r\n"; }
std::string Integer(long long value) { return ":" + std::to_string(value) + "\r\n"; }
std::string ArrayOf(const std::vector<std::string>& encodedElements) {
    std::string out = "*" + std::to_string(encodedElements.size()) + "\r\n";
    for (const auto& element : encodedElements) out += element;
    return out;
}

struct ScriptedServer::Peer {
    int fd;
    std::thread thread;
};

ScriptedServer::ScriptedServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::system_error(errno, std::system_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::system_error(errno, std::system_category(), "listen");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        peers = peers_;
    }
    ::shutdown(listener_, SHUT_RDWR);  // wakes accept
    acceptor_.join();
    for (const auto& peer : peers) ::shutdown(peer->fd, SHUT_RDWR);
    for (const auto& peer : peers) {
        peer->thread.join();
        ::close(peer->fd);
    }
    ::close(listener_);
}

void ScriptedServer::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int error = errno;
        std::lock_guard lock(mutex_);
        if (fd < 0 || stopping_) {
            if (fd >= 0) ::close(fd);
            if (stopping_ || (error != EINTR && error != ECONNABORTED)) return;
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++accepted_;
        auto peer = std::make_shared<Peer>(Peer{fd, {}});
        peers_.push_back(peer);
        peer->thread = std::thread([this, peer] { Serve(peer); });
    }
}

void ScriptedServer::Greet(Action greeting) {
    std::lock_guard lock(mutex_);
    greeting_ = std::move(greeting);
}

void ScriptedServer::Serve(std::shared_ptr<Peer> peer) {
    struct CountsTheEnd {
        ScriptedServer& server;
        ~CountsTheEnd() {
            {
                std::lock_guard lock(server.mutex_);
                ++server.ended_;
            }
            server.requestArrived_.notify_all();
        }
    } countsTheEnd{*this};
    std::optional<Action> greeting;
    {
        std::lock_guard lock(mutex_);
        greeting = greeting_;
    }
    if (greeting && (!WriteAll(peer->fd, greeting->bytes, greeting->chunk) || greeting->close)) {
        ::shutdown(peer->fd, SHUT_RDWR);
        return;
    }
    RespReader reader;
    std::string held;
    bool holding = false;  // an answer is held back
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(peer->fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        // A request behind another in the same read, or behind a held answer,
        // was sent before its predecessor's answer had come.
        bool firstOfRead = true;
        try {
            while (auto message = reader.Next()) {
                Request request;
                for (const auto word : message->Elements()) request.push_back(word.Text());
                if (request.empty()) continue;
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                    if (!firstOfRead || holding) ahead_.push_back(request);
                }
                firstOfRead = false;
                requestArrived_.notify_all();
                std::optional<Action> action = script_ ? script_(request) : std::nullopt;
                if (!action) action = StandardAnswer(request);
                held += action->bytes;
                holding = action->hold;
                if (action->hold) continue;
                if (action->delay.count() > 0) std::this_thread::sleep_for(action->delay);
                const bool written = WriteAll(peer->fd, held, action->chunk);
                held.clear();
                if (!written || action->close) {
                    ::shutdown(peer->fd, SHUT_RDWR);
                    return;
                }
            }
        } catch (const ProtocolError&) {
            ::shutdown(peer->fd, SHUT_RDWR);
            return;
        }
    }
}

std::vector<Request> ScriptedServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<Request> ScriptedServer::Requests(const std::string& name) const {
    std::vector<Request> named;
    for (auto& request : Requests())
        if (AsciiUpperCase(request.front()) == AsciiUpperCase(name)) named.push_back(std::move(request));
    return named;
}

bool ScriptedServer::WaitForRequests(const std::string& name, std::size_t count,
                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return requestArrived_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) {
                   return AsciiUpperCase(r.front()) == AsciiUpperCase(name);
               })) >= count;
    });
}

std::vector<Request> ScriptedServer::RequestsAhead() const {
    std::lock_guard lock(mutex_);
    return ahead_;
}

int ScriptedServer::ConnectionsEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool ScriptedServer::WaitForConnectionsEnded(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return requestArrived_.wait_for(lock, timeout, [&] { return ended_ >= count; });
}

int ScriptedServer::ConnectionsAccepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

Action ScriptedServer::StandardAnswer(const Request& request, const std::string& versionText) {
    const std::string command = AsciiUpperCase(request.front());
    if (command == "HELLO") {
        if (request.size() > 1 && request[1] == "3")
            return Action::Send("%3\r\n" + SimpleText("server") + SimpleText("redis") + SimpleText("version") +
                                SimpleText(versionText) + SimpleText("proto") + Integer(3));
        return Action::Send(ErrorText("NOPROTO unsupported protocol version"));
    }
    if (command == "INFO")
        return Action::Send(Bulk("# Server\r\nredis_version:" + versionText + "\r\nredis_mode:standalone\r\n"));
    if (command == "AUTH" || command == "SELECT" || command == "CLIENT") return Action::Send(SimpleText("OK"));
    if (command == "PING") return Action::Send(SimpleText("PONG"));
    if (command == "QUIT") return {SimpleText("OK"), 0, false, true};
    return Action::Send(ErrorText("ERR unknown command '" + request.front() + "'"));
}

}  // namespace redis_test
