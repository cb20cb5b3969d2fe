#include "redis/SecretMask.h"

#include <algorithm>

#include "base/SecretMask.h"
#include "base/Utf.h"
#include "base/WhiteSpace.h"
#include "redis/HexText.h"
#include "redis/LetterCase.h"

namespace redis {
namespace {

// Where the user info of an address can begin: after "scheme://", after the
// "http:" spelling of a tunnel, else at the start.
std::size_t UserInfoStart(std::string_view address) {
    if (const std::size_t slashes = address.find("://"); slashes != std::string_view::npos) {
        const std::string_view scheme = address.substr(0, slashes);
        if (!scheme.empty() && scheme.find_first_of("@/?#") == std::string_view::npos) return slashes + 3;
    }
    return address.starts_with("http:") ? 5 : 0;
}

void Add(std::vector<std::string>& secrets, std::string_view secret) {
    if (secret.empty()) return;
    secrets.emplace_back(secret);
    if (std::string decoded = PercentDecoded(secret); decoded != secret) secrets.push_back(std::move(decoded));
}

void AddUserInfo(std::vector<std::string>& secrets, std::string_view address) {
    const std::size_t at = address.rfind('@');
    const std::size_t start = UserInfoStart(address);
    if (at == std::string_view::npos || at < start) return;
    Add(secrets, address.substr(start, at - start));
}

}  // namespace

std::vector<std::string> SecretsOf(std::string_view addressText) {
    std::vector<std::string> secrets;
    for (std::size_t start = 0; start <= addressText.size();) {
        const std::size_t comma = std::min(addressText.find(',', start), addressText.size());
        const std::string_view piece = addressText.substr(start, comma - start);
        start = comma + 1;
        // An option as the reader sees one: a keyword of at least one character before the first '='.
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        const std::string_view keyword = base::TrimWhiteSpace(piece.substr(0, equals));
        const std::string_view value = base::TrimWhiteSpace(piece.substr(equals + 1));
        if (EqualIgnoringAsciiCase(keyword, "password")) Add(secrets, value);
        if (EqualIgnoringAsciiCase(keyword, "tunnel")) AddUserInfo(secrets, value);
    }
    return secrets;
}

std::vector<std::u16string> SecretsOf(std::u16string_view addressText) {
    std::vector<std::u16string> secrets;
    for (const std::string& secret : SecretsOf(base::Utf16ToUtf8(addressText)))
        secrets.push_back(base::Utf8ToUtf16(secret));
    return secrets;
}

std::string MaskSecrets(std::string_view addressText) { return base::MaskSecrets(addressText, SecretsOf(addressText)); }

std::string MaskUserInfo(std::string_view address) {
    std::vector<std::string> secrets;
    AddUserInfo(secrets, address);
    return base::MaskSecrets(address, secrets);
}

}  // namespace redis
