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

enum class ProxyKind { None, Twemproxy, Envoyproxy };
enum class Protocol { Resp2, Resp3 };

struct ServerVersion {
    int major = 0, minor = 0, build = 0, revision = 0;
    friend auto operator<=>(const ServerVersion&, const ServerVersion&) = default;
};

struct ConnectionConfiguration {
    std::vector<Endpoint> endpoints;  // in the order written, no duplicates

    std::optional<bool> abortConnect, allowAdmin, checkCertificateRevocation, highIntegrity, resolveDns, setlib,
        ssl;
    std::optional<int> asyncTimeout, syncTimeout, configCheckSeconds, connectRetry, connectTimeout,
        defaultDatabase, keepAlive;
    std::optional<std::string> channelPrefix, configChannel, name, password, serviceName, sslHost, tiebreaker,
        user;
    std::optional<ProxyKind> proxy;
    std::optional<Protocol> protocol;
    std::optional<ServerVersion> version;
    std::optional<std::vector<std::string>> sslProtocols;
    std::optional<std::string> tunnel;  // normalised "http://host:port" address; empty: no proxy

    // Command (upper case) -> the name to send instead; "" disables the command.
    std::map<std::string, std::string> commandRenames;

    // Reads a configuration string (UTF-8); throws ConfigurationError.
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

    // The name to send for a command, and whether it may be sent at all.
    std::string CommandName(std::string_view command) const;
    bool IsCommandAvailable(std::string_view command) const;
};

// The options every session of the panel runs with, whatever the text said:
// abort on connect failure, 30000 ms synchronous time-out.
void ApplyConnectionOptions(ConnectionConfiguration& configuration);

}  // namespace redis
