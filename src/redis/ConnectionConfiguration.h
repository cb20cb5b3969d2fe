// The address text once read: endpoints, one optional value per keyword, and
// command renames. Unset values take the client's defaults (the Effective*
// accessors), which decide how long the panel waits.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis/Endpoint.h"

namespace redis {

// Twemproxy and Envoyproxy offer neither server commands nor databases.
enum class ProxyKind { None, Twemproxy, Envoyproxy };
enum class Protocol { Resp2, Resp3 };

// "None", "Twemproxy", "Envoyproxy": the name that messages give the kind.
std::string_view ProxyKindName(ProxyKind kind);

// Numbers not written read as 0 ("7" and "7.0" are 7.0.0.0).
struct ServerVersion {
    int major = 0, minor = 0, build = 0, revision = 0;
    friend auto operator<=>(const ServerVersion&, const ServerVersion&) = default;
};

struct ConnectionConfiguration {
    std::vector<Endpoint> endpoints;  // in the order written, no duplicates

    std::optional<bool> abortConnect, allowAdmin, checkCertificateRevocation, highIntegrity, resolveDns, setlib, ssl;
    std::optional<int> asyncTimeout, syncTimeout, configCheckSeconds, connectRetry, connectTimeout, defaultDatabase,
        keepAlive;
    std::optional<std::string> channelPrefix, configChannel, name, password, serviceName, sslHost, tiebreaker, user;
    std::optional<ProxyKind> proxy;
    std::optional<Protocol> protocol;
    std::optional<ServerVersion> version;
    // Any of "Ssl2", "Ssl3", "Tls", "Tls11", "Tls12", "Tls13", "None", "Default".
    std::optional<std::vector<std::string>> sslProtocols;
    std::optional<std::string> tunnel;  // normalised "http://host:port" address; empty: no proxy
    std::string tunnelCredentials;      // "user:password" of the tunnel address; a secret for the proxy only

    // Command (upper case) -> the name to send instead; "" disables the command.
    std::map<std::string, std::string> commandRenames;

    // Reads a configuration string (UTF-8); throws ConfigurationError with the
    // first error. A text without endpoints reads; connecting refuses it.
    static ConnectionConfiguration Parse(std::string_view text);

    int EffectiveSyncTimeoutMs() const { return syncTimeout.value_or(5000); }
    int EffectiveConnectTimeoutMs() const {
        return connectTimeout.value_or(EffectiveSyncTimeoutMs() > 5000 ? EffectiveSyncTimeoutMs() : 5000);
    }
    int EffectiveAsyncTimeoutMs() const { return asyncTimeout.value_or(EffectiveSyncTimeoutMs()); }
    int EffectiveConnectRetry() const { return connectRetry.value_or(3); }
    int EffectiveDefaultDatabase() const { return defaultDatabase.value_or(0); }
    int DefaultPort() const { return ssl.value_or(false) ? 6380 : 6379; }
    ProxyKind EffectiveProxy() const { return proxy.value_or(ProxyKind::None); }
    // The HTTP proxy to connect through, if the tunnel names one.
    std::optional<Endpoint> TunnelEndpoint() const;

    // The name to send for a command (its upper-case name unless renamed; ""
    // when disabled), and whether it may be sent at all.
    std::string CommandName(std::string_view command) const;
    bool IsCommandAvailable(std::string_view command) const;
};

// The options every session of the panel runs with, whatever the text said:
// abort on connect failure, 30000 ms synchronous time-out.
void ApplyConnectionOptions(ConnectionConfiguration& configuration);

}  // namespace redis
