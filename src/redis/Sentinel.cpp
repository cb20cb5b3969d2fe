#include "redis/Sentinel.h"

#include <string>

#include "redis/Handshake.h"
#include "redis/IntegerText.h"
#include "redis/SessionSettings.h"
#include "redis/StreamOpening.h"

namespace redis {

namespace {

// The failure being handled, as a reason with the endpoint's name in front.
std::string Reason(const std::string& endpointName) {
    try {
        RethrowNamingEndpoint(endpointName);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A sentinel is asked without the primary's credentials unless it demands
// them: they are the primary's secret, and most sentinels have none.
Reply AskSentinel(const ConnectionSettings& settings, const std::string& service, TransportFactory& factory,
                  Clock::time_point deadline) {
    const auto ask = [&](const ConnectionSettings& as) {
        const std::unique_ptr<Transport> stream = OpenStream(as, factory, deadline);
        StreamExchange exchange(*stream, as, deadline);
        exchange.Handshake();
        return exchange.Run({{"SENTINEL", {"get-master-addr-by-name", service}}}).front();
    };
    ConnectionSettings anonymous = settings;
    anonymous.user.reset();
    anonymous.password.reset();
    try {
        return ask(anonymous);
    } catch (const AuthenticationFailure&) {
        if (!settings.password) throw;
    }
    return ask(settings);
}

// The address in the sentinel's answer: a host and a port, nothing else (a
// local socket path from a sentinel is refused, as is any port 0).
Endpoint PrimaryIn(const Reply& answer, const std::string& service) {
    if (answer.IsError()) throw ServerConnectionError("the sentinel cannot name the primary: " + answer.Text());
    if (answer.IsNil()) throw ServerConnectionError("the sentinel does not know the service '" + service + "'");
    const auto& fields = answer.Elements();
    std::optional<Endpoint> primary;
    if (answer.IsAggregate() && fields.size() == 2 && !fields[0].Text().empty()) {
        const std::string& host = fields[0].Text();
        const std::string text =
            (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + fields[1].Text();
        try {
            primary = ParseEndpoint(text);
        } catch (const ConfigurationError&) {
        }
    }
    if (!primary || primary->kind == EndpointKind::Socket || primary->port == 0)
        throw ServerConnectionError("the sentinel's answer is no address: " + answer.Describe());
    return *primary;
}

}  // namespace

Primary ConnectToPrimary(const ConnectionConfiguration& configuration, const std::vector<Endpoint>& sentinels,
                         TransportFactory& factory, Clock::time_point deadline) {
    const std::string service = configuration.serviceName.value_or("");
    std::string reasons;
    const auto note = [&reasons](const std::string& reason) {
        reasons.append(reasons.empty() ? "" : "; ").append(reason);
    };
    for (std::size_t i = 0; i < sentinels.size(); ++i) {
        const Endpoint& sentinel = sentinels[i];
        // Each sentinel still to ask gets an equal share of the time left: one
        // that never answers leaves time for the others.
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        const Clock::time_point askedBy = now + (deadline - now) / static_cast<int>(sentinels.size() - i);
        ConnectionSettings sentinelSettings = SettingsFor(configuration, sentinel);
        sentinelSettings.database = 0;  // sentinels have no databases
        std::optional<Endpoint> primary;
        try {
            primary = PrimaryIn(AskSentinel(sentinelSettings, service, factory, askedBy), service);
        } catch (const std::exception&) {
            note(Reason(sentinel.ToString()));
            continue;
        }
        ConnectionSettings primarySettings = SettingsFor(configuration, *primary);
        primarySettings.confirmPrimary = true;
        try {
            return {*primary, Connection::Open(primarySettings, factory, deadline)};
        } catch (const AuthenticationFailure&) {
            throw;
        } catch (const TlsError&) {
            throw;
        } catch (const std::exception& e) {
            note(sentinel.ToString() + " named " + e.what());
        }
    }
    if (reasons.empty()) reasons = "the connect time-out passed";
    throw ServerConnectionError("No sentinel gave a usable primary for the service '" + service + "': " + reasons);
}

}  // namespace redis
