// Any bytes as an address text and as one endpoint text: every refusal is a
// ConfigurationError (anything else escapes and is reported), and what reads
// keeps the reader's promises.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/SecretMask.h"
#include "redis/ConnectionConfiguration.h"
#include "redis/RedisErrors.h"
#include "redis/SecretMask.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckEndpoint(const redis::Endpoint& e) {
    Check(e.port >= 0 && e.port <= 65535);
    const auto back = redis::ParseEndpoint(e.ToString());
    Check(back && *back == e && back->kind == e.kind && back->host == e.host);
}

void ReadConfiguration(std::string_view text) {
    try {
        const auto c = redis::ConnectionConfiguration::Parse(text);
        for (std::size_t i = 0; i < c.endpoints.size(); ++i) {
            CheckEndpoint(c.endpoints[i]);
            for (std::size_t j = 0; j < i; ++j) Check(!(c.endpoints[i] == c.endpoints[j]));
        }
        if (c.syncTimeout) Check(*c.syncTimeout >= 1);
        if (c.asyncTimeout) Check(*c.asyncTimeout >= 1);
        if (c.tunnel && !c.tunnel->empty()) Check(c.TunnelEndpoint().has_value());
    } catch (const redis::ConfigurationError&) {
    }
}

void ReadEndpoint(std::string_view text) {
    try {
        if (const auto e = redis::ParseEndpoint(text)) CheckEndpoint(*e);
    } catch (const redis::ConfigurationError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadConfiguration(text);
    ReadEndpoint(text);
    // Masking keeps the pieces, and no secret survives it (one made of the
    // mask's own stars aside), nor a beginning of one long enough to count.
    const std::string masked = redis::MaskSecrets(text);
    Check(std::ranges::count(masked, ',') == std::ranges::count(text, ','));
    for (const std::string& secret : redis::SecretsOf(text)) {
        if (secret.find('*') != std::string::npos) continue;
        Check(masked.find(secret.substr(0, base::kSecretPrefixShown)) == std::string::npos);
    }
    return 0;
}
