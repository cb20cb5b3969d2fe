#include "support/redis/RedisProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "redis/RespReader.h"
#include "redis/RespWriter.h"

namespace redis_test {

using redis::AppendRequest;
using redis::Reply;
using redis::RespReader;

namespace {

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::system_error(errno, std::system_category(), "no free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

// Connects the blocking socket fd (closed on failure) with a generous receive
// time-out, so that a broken test fails instead of hanging.
template <class Address>
int Connected(int fd, const Address& address) {
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

int ConnectLoopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return Connected(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), address);
}

// The server's Unix socket.
int ConnectUnix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return Connected(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), address);
}

// Sends the requests in one go on fd, which it closes, and reads their replies.
std::vector<Reply> Exchange(int fd, const std::vector<std::vector<std::string>>& requests) {
    if (fd < 0) throw std::runtime_error("cannot reach the test's redis-server");
    std::string out;
    for (const auto& request : requests) AppendRequest(out, request.front(), std::span(request).subspan(1));
    std::vector<Reply> replies;
    if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size())) {
        RespReader reader;
        char buffer[65536];
        while (replies.size() < requests.size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            while (auto reply = reader.Next()) replies.push_back(std::move(*reply));
        }
    }
    ::close(fd);
    if (replies.size() != requests.size()) throw std::runtime_error("the test's redis-server did not answer");
    return replies;
}

// A folder of the server's own under the temporary folder (TMPDIR). Its Unix
// socket's path must fit in a socket address, so a deep temporary folder gives
// way to /tmp.
std::string NewDirectory() {
    static constexpr char kName[] = "/corvane-redis-XXXXXX";
    static constexpr char kSocket[] = "/redis.sock";
    std::string parent = std::filesystem::temp_directory_path().string();
    if (parent.size() + sizeof kName + sizeof kSocket > sizeof(sockaddr_un::sun_path)) parent = "/tmp";
    std::string directory = parent + kName;
    if (::mkdtemp(directory.data()) == nullptr) throw std::system_error(errno, std::system_category(), "mkdtemp");
    return directory;
}

}  // namespace

RedisProcess::RedisProcess(std::vector<std::string> extraArguments) { Start({}, {"--port"}, extraArguments); }

RedisProcess::RedisProcess(std::vector<std::string> extraArguments, const TlsFiles& tls) {
    commandsThroughSocket_ = true;
    extraArguments.insert(extraArguments.end(), {"--tls-cert-file", tls.certificate, "--tls-key-file", tls.key,
                                                 "--tls-ca-cert-file", tls.authority, "--tls-auth-clients", "no"});
    Start({}, {"--port", "0", "--tls-port"}, extraArguments);
}

RedisProcess::RedisProcess(const SentinelOf& primary) {
    // The sentinel rewrites its file; it lives in the server's own folder.
    const std::string configuration = MakeDirectory() + "/sentinel.conf";
    std::ofstream file(configuration);
    file << "sentinel monitor " << primary.serviceName << " 127.0.0.1 " << primary.primaryPort << " 1\n";
    if (!primary.primaryPassword.empty())
        file << "sentinel auth-pass " << primary.serviceName << " " << primary.primaryPassword << "\n";
    if (!primary.sentinelPassword.empty()) file << "requirepass " << primary.sentinelPassword << "\n";
    file.close();
    Start({configuration, "--sentinel"}, {"--port"}, {});
}

const std::string& RedisProcess::MakeDirectory() {
    directory_ = NewDirectory();
    return directory_;
}

void RedisProcess::Start(const std::vector<std::string>& leading, const std::vector<std::string>& ports,
                         const std::vector<std::string>& extraArguments) {
    if (directory_.empty()) MakeDirectory();
    socketPath_ = directory_ + "/redis.sock";

    // The port can be taken between our probe and the server's bind: try a few.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = FreeLoopbackPort();
        std::vector<std::string> arguments = {"redis-server"};
        arguments.insert(arguments.end(), leading.begin(), leading.end());
        arguments.insert(arguments.end(), ports.begin(), ports.end());
        arguments.push_back(std::to_string(port_));
        arguments.insert(arguments.end(), {"--bind", "127.0.0.1 -::1", "--save", "", "--appendonly", "no",
                                           "--unixsocket", socketPath_, "--unixsocketperm", "700", "--dir", directory_,
                                           "--daemonize", "no", "--logfile", directory_ + "/redis.log"});
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        const pid_t child = ::fork();
        if (child < 0) throw std::system_error(errno, std::system_category(), "fork");
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) break;  // it could not start: try another port
            if (const int fd = ConnectLoopback(port_); fd >= 0) {
                ::close(fd);
                pid_ = child;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ < 0 && ::kill(child, 0) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    if (pid_ < 0) {
        std::filesystem::remove_all(directory_);
        throw std::runtime_error("redis-server did not start");
    }
}

RedisProcess::~RedisProcess() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::vector<Reply> RedisProcess::Pipeline(const std::vector<std::vector<std::string>>& requests,
                                          const std::string& password) const {
    const auto exchange = [this](const std::vector<std::vector<std::string>>& sent) {
        return Exchange(commandsThroughSocket_ ? ConnectUnix(socketPath_) : ConnectLoopback(port_), sent);
    };
    if (password.empty()) return exchange(requests);
    std::vector<std::vector<std::string>> authenticated = {{"AUTH", password}};
    authenticated.insert(authenticated.end(), requests.begin(), requests.end());
    auto replies = exchange(authenticated);
    replies.erase(replies.begin());
    return replies;
}

Reply RedisProcess::Command(const std::vector<std::string>& request, const std::string& password) const {
    return Pipeline({request}, password).front();
}

}  // namespace redis_test
