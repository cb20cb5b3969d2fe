#include "redis/SecretMask.h"

#include "redis/LetterCase.h"
#include "redis/WhiteSpace.h"

namespace redis {
namespace {

constexpr std::string_view kMask = "*****";

// Where the user-info of an address can begin: after "scheme://", after the
// "http:" spelling of a tunnel, else at the start.
std::size_t UserInfoStart(std::string_view address) {
    if (const std::size_t slashes = address.find("://"); slashes != std::string_view::npos) {
        const std::string_view scheme = address.substr(0, slashes);
        if (!scheme.empty() && scheme.find_first_of("@/?#") == std::string_view::npos) return slashes + 3;
    }
    return address.starts_with("http:") ? 5 : 0;
}

// One comma-separated piece, masked when it is a password or tunnel option.
// Keywords are matched ignoring case in both cases: a tunnel keyword typed
// in the wrong case is refused, but its value is no less a secret.
std::string MaskPiece(std::string_view piece) {
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return std::string(piece);
    const std::string_view keyword = StripWhiteSpace(piece.substr(0, equals));
    const std::string_view raw = piece.substr(equals + 1);
    if (EqualIgnoringAsciiCase(keyword, "password")) return std::string(piece.substr(0, equals + 1)).append(kMask);
    if (!EqualIgnoringAsciiCase(keyword, "tunnel")) return std::string(piece);
    const std::string_view value = StripWhiteSpace(raw);
    const std::size_t lead = static_cast<std::size_t>(value.data() - raw.data());
    return std::string(piece.substr(0, equals + 1 + lead))
        .append(MaskUserInfo(value))
        .append(raw.substr(lead + value.size()));
}

}  // namespace

std::string MaskUserInfo(std::string_view address) {
    const std::size_t at = address.rfind('@');
    const std::size_t start = UserInfoStart(address);
    if (at == std::string_view::npos || at < start) return std::string(address);
    return std::string(address.substr(0, start)).append(kMask).append(address.substr(at));
}

std::string MaskSecrets(std::string_view addressText) {
    std::string masked;
    masked.reserve(addressText.size());
    for (std::size_t start = 0;;) {
        const std::size_t comma = addressText.find(',', start);
        masked += MaskPiece(addressText.substr(start, comma - start));
        if (comma == std::string_view::npos) return masked;
        masked += ',';
        start = comma + 1;
    }
}

}  // namespace redis
