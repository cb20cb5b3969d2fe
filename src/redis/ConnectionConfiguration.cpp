#include "redis/ConnectionConfiguration.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "base/WhiteSpace.h"
#include "redis/HttpTunnel.h"
#include "redis/IntegerText.h"
#include "redis/LetterCase.h"
#include "redis/OptionValues.h"
#include "redis/RedisCommands.h"
#include "redis/RedisErrors.h"

namespace redis {
namespace {

using Config = ConnectionConfiguration;

// keyword: as typed; value: stripped.
using ValueReader = void (*)(Config&, std::string_view keyword, std::string_view value);

[[noreturn]] void Unrecognised(std::string_view keyword, std::string_view kind, std::string_view value) {
    throw ConfigurationError("Keyword '" + std::string(keyword) + "' requires " + std::string(kind) + "; the value '" +
                             std::string(value) + "' is not recognised.");
}

template <auto Member>
void Text(Config& c, std::string_view, std::string_view value) {
    c.*Member = std::string(value);
}

template <auto Member>
void Boolean(Config& c, std::string_view keyword, std::string_view value) {
    const auto read = ReadBoolean(value);
    if (!read) Unrecognised(keyword, "a boolean value", value);
    c.*Member = *read;
}

template <auto Member, int Minimum = INT_MIN>
void Integer(Config& c, std::string_view keyword, std::string_view value) {
    const auto read = ReadInteger(value);
    if (!read) Unrecognised(keyword, "an integer value", value);
    if (*read < Minimum) {
        throw ConfigurationError("Keyword '" + std::string(keyword) + "' has a minimum value of '" +
                                 std::to_string(Minimum) + "'; the value '" + std::to_string(*read) +
                                 "' is not permitted.");
    }
    c.*Member = *read;
}

void Version(Config& c, std::string_view keyword, std::string_view value) {
    const auto read = ReadVersion(value);
    if (!read) Unrecognised(keyword, "a version value", value);
    c.version = *read;
}

void Proxy(Config& c, std::string_view keyword, std::string_view value) {
    const auto read = ReadProxyKind(value);
    if (!read) Unrecognised(keyword, "a proxy value", value);
    c.proxy = *read;
}

void SslProtocols(Config& c, std::string_view keyword, std::string_view value) {
    auto read = ReadSslProtocols(value);
    if (!read) {
        std::string listed(value);
        std::ranges::replace(listed, '|', ',');
        Unrecognised(keyword, "an SslProtocol value (multiple values separated by '|')", listed);
    }
    c.sslProtocols = std::move(*read);
}

void RespProtocol(Config& c, std::string_view keyword, std::string_view value) {
    const auto read = ReadProtocol(value);
    if (!read) Unrecognised(keyword, "a RedisProtocol value or a known protocol version number", value);
    c.protocol = *read;
}

void Tunnel(Config& c, std::string_view, std::string_view value) {
    TunnelAddress read = ReadTunnel(value);
    c.tunnel = std::move(read.address);
    c.tunnelCredentials = std::move(read.credentials);
}

// Accepted for compatibility; the value is not read.
void Ignored(Config&, std::string_view, std::string_view) {}

enum class Match { IgnoringCase, AsWritten };

struct Keyword {
    std::string_view name;
    ValueReader read;
    Match match = Match::IgnoringCase;
};

const Keyword kKeywords[] = {
    {"abortConnect", Boolean<&Config::abortConnect>},
    {"allowAdmin", Boolean<&Config::allowAdmin>},
    {"asyncTimeout", Integer<&Config::asyncTimeout, 1>},
    {"channelPrefix", Text<&Config::channelPrefix>},
    {"checkCertificateRevocation", Boolean<&Config::checkCertificateRevocation>},
    {"configChannel", Text<&Config::configChannel>},
    {"configCheckSeconds", Integer<&Config::configCheckSeconds>},
    {"connectRetry", Integer<&Config::connectRetry>},
    {"connectTimeout", Integer<&Config::connectTimeout>},
    {"defaultDatabase", Integer<&Config::defaultDatabase>},
    {"highIntegrity", Boolean<&Config::highIntegrity>},
    {"highPriorityThreads", Ignored},
    {"keepAlive", Integer<&Config::keepAlive>},
    {"name", Text<&Config::name>},
    {"password", Text<&Config::password>},
    {"preserveAsyncOrder", Ignored},
    {"protocol", RespProtocol},
    {"proxy", Proxy},
    {"resolveDns", Boolean<&Config::resolveDns>},
    {"responseTimeout", Ignored, Match::AsWritten},
    {"serviceName", Text<&Config::serviceName>},
    {"setlib", Boolean<&Config::setlib>, Match::AsWritten},
    {"ssl", Boolean<&Config::ssl>},
    {"sslHost", Text<&Config::sslHost>},
    {"sslProtocols", SslProtocols},
    {"syncTimeout", Integer<&Config::syncTimeout, 1>},
    {"tiebreaker", Text<&Config::tiebreaker>},
    {"tunnel", Tunnel, Match::AsWritten},
    {"user", Text<&Config::user>},
    {"version", Version},
    {"writeBuffer", Ignored},
};

const Keyword* FindKeyword(std::string_view typed) {
    const auto found = std::ranges::find_if(kKeywords, [&](const Keyword& k) {
        return k.match == Match::AsWritten ? typed == k.name : EqualIgnoringAsciiCase(typed, k.name);
    });
    return found == std::end(kKeywords) ? nullptr : found;
}

void ReadOption(Config& c, std::string_view keyword, std::string_view value) {
    if (const Keyword* known = FindKeyword(keyword)) return known->read(c, keyword, value);
    if (keyword.starts_with('$')) {
        // A rename of a command the client does not know has nothing to rename.
        const std::string_view command = keyword.substr(1);
        if (IsKnownCommand(command)) c.commandRenames[AsciiUpperCase(command)] = std::string(value);
        return;
    }
    throw ConfigurationError("Keyword '" + std::string(keyword) + "' is not supported.");
}

void ReadEndpoint(Config& c, std::string_view text) {
    const auto endpoint = ParseEndpoint(text);
    if (endpoint && std::ranges::find(c.endpoints, *endpoint) == c.endpoints.end()) c.endpoints.push_back(*endpoint);
}

}  // namespace

std::string_view ProxyKindName(ProxyKind kind) {
    switch (kind) {
        case ProxyKind::None:
            return "None";
        case ProxyKind::Twemproxy:
            return "Twemproxy";
        case ProxyKind::Envoyproxy:
            return "Envoyproxy";
    }
    return "None";
}

ConnectionConfiguration ConnectionConfiguration::Parse(std::string_view text) {
    if (base::TrimWhiteSpace(text).empty()) throw ConfigurationError("is empty");
    ConnectionConfiguration c;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view piece = base::TrimWhiteSpace(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        const std::size_t equals = piece.find('=');
        if (equals == 0 || equals == std::string_view::npos) {
            ReadEndpoint(c, piece);
        } else {
            ReadOption(c, base::TrimWhiteSpace(piece.substr(0, equals)),
                       base::TrimWhiteSpace(piece.substr(equals + 1)));
        }
    }
    return c;
}

std::optional<Endpoint> ConnectionConfiguration::TunnelEndpoint() const {
    constexpr std::string_view kScheme = "http://";
    if (!tunnel || !tunnel->starts_with(kScheme)) return std::nullopt;
    return ParseEndpoint(std::string_view(*tunnel).substr(kScheme.size()));
}

std::string ConnectionConfiguration::CommandName(std::string_view command) const {
    std::string upper = AsciiUpperCase(command);
    const auto renamed = commandRenames.find(upper);
    return renamed == commandRenames.end() ? upper : renamed->second;
}

bool ConnectionConfiguration::IsCommandAvailable(std::string_view command) const {
    return !CommandName(command).empty();
}

void ApplyConnectionOptions(ConnectionConfiguration& configuration) {
    configuration.abortConnect = true;
    configuration.syncTimeout = 30000;
}

}  // namespace redis
