#include "redis/SessionSettings.h"

namespace redis {

ConnectionSettings SettingsFor(const ConnectionConfiguration& configuration, const Endpoint& endpoint) {
    ConnectionSettings settings;
    settings.endpoint = endpoint;
    // An empty value in the text means none, not an empty credential or name.
    const auto given = [](const std::optional<std::string>& value) {
        return value && !value->empty() ? value : std::nullopt;
    };
    settings.password = given(configuration.password);
    if (settings.password) settings.user = given(configuration.user);
    settings.clientName = given(configuration.name);
    settings.resp3 = configuration.protocol == Protocol::Resp3;
    // A proxy in front of many servers has no databases to switch to.
    settings.database =
        configuration.EffectiveProxy() == ProxyKind::None ? configuration.EffectiveDefaultDatabase() : 0;
    if (configuration.version) settings.assumedVersion = *configuration.version;
    settings.keepAliveSeconds = configuration.keepAlive.value_or(0);
    settings.commandRenames = configuration.commandRenames;
    if (configuration.ssl.value_or(false)) {
        TlsSettings tls;
        tls.serverName = given(configuration.sslHost).value_or(endpoint.host);
        tls.protocols = configuration.sslProtocols.value_or(std::vector<std::string>{});
        tls.checkRevocation = configuration.checkCertificateRevocation.value_or(true);
        settings.tls = std::move(tls);
    }
    if (const std::optional<Endpoint> proxy = configuration.TunnelEndpoint())
        settings.tunnel = HttpProxy{*proxy, configuration.tunnelCredentials};
    return settings;
}

}  // namespace redis
