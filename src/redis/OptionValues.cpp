#include "redis/OptionValues.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/WhiteSpace.h"
#include "redis/IntegerText.h"
#include "redis/LetterCase.h"

namespace redis {
namespace {

// The value among the names (ignoring ASCII case) or nullopt.
template <class T, std::size_t N>
std::optional<T> Named(std::string_view value, const std::array<std::pair<std::string_view, T>, N>& names) {
    for (const auto& [name, meaning] : names) {
        if (EqualIgnoringAsciiCase(value, name)) return meaning;
    }
    return std::nullopt;
}

std::optional<int> ReadVersionNumber(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return ReadInteger(text);
}

constexpr std::array<std::string_view, 8> kSslProtocols = {"Ssl2",  "Ssl3",  "Tls",  "Tls11",
                                                           "Tls12", "Tls13", "None", "Default"};

}  // namespace

std::optional<bool> ReadBoolean(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, bool>, 8> kNames = {{
        {"true", true},
        {"false", false},
        {"1", true},
        {"0", false},
        {"yes", true},
        {"no", false},
        {"on", true},
        {"off", false},
    }};
    return Named(value, kNames);
}

std::optional<ServerVersion> ReadVersion(std::string_view value) {
    std::array<int, 4> numbers{};
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t dot = value.find('.', start);
        const std::optional<int> number = ReadVersionNumber(value.substr(start, dot - start));
        if (!number || count == numbers.size()) return std::nullopt;
        numbers[count] = *number;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return ServerVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<ProxyKind> ReadProxyKind(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, ProxyKind>, 3> kNames = {{
        {"None", ProxyKind::None},
        {"Twemproxy", ProxyKind::Twemproxy},
        {"Envoyproxy", ProxyKind::Envoyproxy},
    }};
    return Named(value, kNames);
}

std::optional<std::vector<std::string>> ReadSslProtocols(std::string_view value) {
    std::vector<std::string> protocols;
    for (std::size_t start = 0;;) {
        const std::size_t end = value.find_first_of("|,", start);
        const std::string_view item = base::TrimWhiteSpace(value.substr(start, end - start));
        const auto known =
            std::ranges::find_if(kSslProtocols, [&](auto name) { return EqualIgnoringAsciiCase(item, name); });
        if (known == kSslProtocols.end()) return std::nullopt;
        protocols.emplace_back(*known);
        if (end == std::string_view::npos) return protocols;
        start = end + 1;
    }
}

std::optional<Protocol> ReadProtocol(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, Protocol>, 4> kNames = {{
        {"2", Protocol::Resp2},
        {"3", Protocol::Resp3},
        {"Resp2", Protocol::Resp2},
        {"Resp3", Protocol::Resp3},
    }};
    return Named(value, kNames);
}

}  // namespace redis
