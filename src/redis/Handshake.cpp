#include "redis/Handshake.h"

#include <cctype>
#include <functional>
#include <optional>

#include "redis/RespWriter.h"

namespace redis {

namespace {

// Handshake replies are small; a server's INFO section fits many times over.
constexpr std::size_t readChunk = 16 * 1024;

// The server demanded credentials, or refused the ones it was given.
bool IsAuthenticationError(std::string_view text) {
    return text.starts_with("NOAUTH") || text.starts_with("WRONGPASS");
}

// "7.0.15", "6.2.6-rc1": up to four numbers before anything else.
std::optional<ServerVersion> ParseVersion(std::string_view text) {
    int parts[4] = {0, 0, 0, 0};
    int count = 0;
    std::size_t at = 0;
    while (count < 4 && at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        long value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000)
            value = value * 10 + (text[at++] - '0');
        parts[count++] = static_cast<int>(value);
        if (at >= text.size() || text[at] != '.') break;
        ++at;
    }
    if (count < 2) return std::nullopt;
    return ServerVersion{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<ServerVersion> VersionFromInfo(std::string_view info) {
    const std::string_view key = "redis_version:";
    const std::size_t at = info.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = info.substr(at + key.size());
    return ParseVersion(rest.substr(0, rest.find_first_of("\r\n")));
}

std::optional<ServerVersion> VersionFromHello(const Reply& hello) {
    const auto& fields = hello.Elements();  // a map in RESP3; keys and values alternate
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2)
        if (fields[i].Text() == "version") return ParseVersion(fields[i + 1].Text());
    return std::nullopt;
}

[[noreturn]] void CredentialsRefused(const std::string& serverError) {
    throw AuthenticationFailure("the server refused the connection's credentials",
                                std::make_exception_ptr(ServerReplyError(serverError)));
}

// An error that ends the conversation: about credentials, or the server
// turning the connection away.
[[noreturn]] void Refused(const std::string& serverError) {
    if (IsAuthenticationError(serverError)) CredentialsRefused(serverError);
    throw ServerConnectionError("the server refused the connection: " + serverError);
}

// One request of the handshake's batch and what its reply decides: check
// throws when the reply ends the handshake.
struct Step {
    StreamExchange::Request request;
    std::function<void(const Reply&)> check;
};

// Any error is a refusal of the credentials.
Step Authenticate(const ConnectionSettings& settings) {
    std::vector<std::string> arguments;
    if (settings.user) arguments.push_back(*settings.user);
    arguments.push_back(*settings.password);
    return {{"AUTH", std::move(arguments)}, [](const Reply& reply) {
                if (reply.IsError()) CredentialsRefused(reply.Text());
            }};
}

// A name the server may decline.
Step NameClient(const std::string& name) {
    return {{"CLIENT", {"SETNAME", name}}, [](const Reply&) {}};
}

// The connection is of no use on another database.
Step SelectDatabase(int database) {
    return {{"SELECT", {std::to_string(database)}}, [](const Reply& reply) {
                if (reply.IsError()) throw ServerConnectionError("SELECT failed: " + reply.Text());
            }};
}

// A version the server may keep to itself; told must outlive the step.
Step LearnVersion(std::optional<ServerVersion>& told) {
    return {{"INFO", {"server"}}, [&told](const Reply& reply) {
                if (!reply.IsError()) told = VersionFromInfo(reply.Text());
            }};
}

// The server must be a primary, and say so.
Step ConfirmPrimary() {
    return {{"ROLE", {}}, [](const Reply& reply) {
                if (reply.IsError())
                    throw ServerConnectionError("it cannot be confirmed that the server is a primary: ROLE failed: " +
                                                reply.Text());
                const std::string role = reply.Elements().empty() ? std::string() : reply.Elements()[0].Text();
                if (role != "master")
                    throw ServerConnectionError("the server is not a primary (its role is " +
                                                (role.empty() ? std::string("not given") : role) + ")");
            }};
}

// PING last: an error is the server's refusal of the connection.
Step ConfirmConnection() {
    return {{"PING", {}}, [](const Reply& reply) {
                if (reply.IsError()) Refused(reply.Text());
            }};
}

// Sends the steps in one go and checks their replies in order. An error about
// credentials ends the handshake whichever request it answers.
void RunSteps(StreamExchange& exchange, const std::vector<Step>& steps) {
    if (steps.empty()) return;
    std::vector<StreamExchange::Request> requests;
    for (const Step& step : steps) requests.push_back(step.request);
    const std::vector<Reply> replies = exchange.Run(requests);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (replies[i].IsError() && IsAuthenticationError(replies[i].Text())) CredentialsRefused(replies[i].Text());
        steps[i].check(replies[i]);
    }
}

// What HELLO 3 told, when the settings ask for RESP3: the server takes the
// credentials with it, or has no RESP3 and the handshake goes on in RESP2.
struct Greeting {
    bool authenticated = false;
    std::optional<ServerVersion> version;
};

Greeting Greet(StreamExchange& exchange, const ConnectionSettings& settings) {
    if (!settings.resp3 || !exchange.Available("HELLO")) return {};
    std::vector<std::string> arguments = {"3"};
    if (settings.password)
        arguments.insert(arguments.end(), {"AUTH", settings.user.value_or("default"), *settings.password});
    const Reply hello = exchange.Run({{"HELLO", std::move(arguments)}}).front();
    if (!hello.IsError()) return {true, VersionFromHello(hello)};
    if (IsAuthenticationError(hello.Text())) CredentialsRefused(hello.Text());
    return {};  // any other refusal is a server without RESP3
}

}  // namespace

StreamExchange::StreamExchange(Transport& stream, const ConnectionSettings& settings, Clock::time_point deadline)
    : stream_(stream), settings_(settings), deadline_(deadline) {}

bool StreamExchange::Available(std::string_view command) const { return settings_.IsAvailable(command); }

std::vector<Reply> StreamExchange::Run(const std::vector<Request>& requests) {
    std::string wire;
    for (const auto& request : requests) AppendRequest(wire, settings_.WireName(request.command), request.arguments);
    std::exception_ptr sendFailure;
    try {
        stream_.Send(wire, deadline_);
    } catch (const ServerTimeoutError&) {
        throw;
    } catch (const ServerConnectionError&) {
        // A server that turns the connection away may have said why before it
        // closed: that is read below.
        sendFailure = std::current_exception();
    }

    std::vector<Reply> replies;
    std::vector<char> buffer(readChunk);
    while (replies.size() < requests.size()) {
        if (std::optional<Reply> reply = reader_.Next()) {
            // A refusal comes first on the stream, and nothing is answered after it.
            if (!firstReplySeen_ && reply->IsError()) {
                refusal_ = reply->Text();
            } else if (!reply->IsError()) {
                refusal_.reset();
            }
            firstReplySeen_ = true;
            replies.push_back(std::move(*reply));
            continue;
        }
        std::size_t received = 0;
        try {
            received = stream_.Receive(buffer.data(), buffer.size(), deadline_);
        } catch (const ServerTimeoutError&) {
            throw;
        } catch (const ServerConnectionError&) {
            if (!refusal_) throw;  // nothing the server said explains it
        }
        if (received == 0) {
            if (refusal_) Refused(*refusal_);
            if (sendFailure) std::rethrow_exception(sendFailure);
            throw ServerConnectionError("the server closed the connection during the handshake");
        }
        reader_.Feed(std::string_view(buffer.data(), received));
    }
    return replies;
}

ServerVersion StreamExchange::Handshake() {
    const Greeting greeting = Greet(*this, settings_);
    std::optional<ServerVersion> told = greeting.version;
    // The rest in one round trip.
    std::vector<Step> steps;
    if (!greeting.authenticated && settings_.password) steps.push_back(Authenticate(settings_));
    if (settings_.clientName && Available("CLIENT")) steps.push_back(NameClient(*settings_.clientName));
    if (settings_.database != 0) steps.push_back(SelectDatabase(settings_.database));
    if (!told && Available("INFO")) steps.push_back(LearnVersion(told));
    if (settings_.confirmPrimary && Available("ROLE")) steps.push_back(ConfirmPrimary());
    if (Available("PING")) steps.push_back(ConfirmConnection());
    RunSteps(*this, steps);
    return told.value_or(settings_.assumedVersion);
}

void StreamExchange::EnsureNothingMore() const {
    if (reader_.Buffered() != 0)
        throw ProtocolError("Protocol error: the server sent more than the handshake asked for");
}

void RethrowNamingEndpoint(const std::string& endpointName) {
    try {
        throw;
    } catch (const AuthenticationFailure& e) {
        throw AuthenticationFailure(endpointName + ": " + e.what(), e.Inner());
    } catch (const TlsError& e) {
        throw TlsError(endpointName + ": " + e.what(), e.Inner());
    } catch (const ServerTimeoutError&) {
        throw ServerConnectionError(endpointName + ": the handshake did not finish within the connect time-out");
    } catch (const ServerConnectionError& e) {
        throw ServerConnectionError(endpointName + ": " + e.what(), e.Inner());
    }
}

}  // namespace redis
