// The conversation that opens a connection, held on the bare stream before
// any reader thread owns it: requests written in one go, their replies read
// back in order before the deadline. A server that turns the connection away
// (too many clients, protected mode) says why and closes; that reason is what
// the failure names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis/Connection.h"
#include "redis/RespReader.h"

namespace redis {

class StreamExchange {
public:
    struct Request {
        std::string command;  // as the client names it; renames apply
        std::vector<std::string> arguments;
    };

    // stream and settings must outlive the exchange.
    StreamExchange(Transport& stream, const ConnectionSettings& settings, Clock::time_point deadline);

    // False for a command the configuration disabled.
    bool Available(std::string_view command) const;

    // Sends the requests and returns their replies, error replies included.
    // Throws ServerTimeoutError at the deadline; when the stream ends first,
    // ServerConnectionError (or AuthenticationFailure) with the first error
    // reply that came, else saying that the server closed the connection.
    std::vector<Reply> Run(const std::vector<Request>& requests);

    // Credentials (HELLO 3, or AUTH), the client name, the database, the
    // version (INFO server) and ROLE when the settings ask for a primary, then
    // PING, whose reply confirms that the server took the connection. Returns
    // the version learned, or the assumed one. Throws AuthenticationFailure,
    // ConfigurationError for a disabled AUTH or SELECT, and what Run throws.
    ServerVersion Handshake();

    // Throws ProtocolError when the server sent more than it was asked for:
    // the bytes would belong to no request.
    void EnsureNothingMore() const;

private:
    Transport& stream_;
    const ConnectionSettings& settings_;
    const Clock::time_point deadline_;
    RespReader reader_;
    bool firstReplySeen_ = false;
    // The stream's first reply, when it was an error and no answer followed.
    std::optional<std::string> refusal_;
};

// Rethrows the failure being handled with the endpoint's name in front of its
// message, keeping its kind; a time-out becomes a ServerConnectionError that
// says the handshake did not finish within the connect time-out.
[[noreturn]] void RethrowNamingEndpoint(const std::string& endpointName);

}  // namespace redis
