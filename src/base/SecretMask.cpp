#include "base/SecretMask.h"

#include <algorithm>

namespace base {
namespace {

// How far the text at `at` matches the secret, from the secret's start.
template <class Char>
std::size_t MatchLength(std::basic_string_view<Char> text, std::size_t at, std::basic_string_view<Char> secret) {
    const std::size_t room = std::min(secret.size(), text.size() - at);
    std::size_t length = 0;
    while (length < room && text[at + length] == secret[length]) ++length;
    return length;
}

template <class Char>
std::basic_string<Char> Masked(std::basic_string_view<Char> text, const std::vector<std::basic_string<Char>>& secrets) {
    // Which characters are hidden: every occurrence of each secret's leading
    // part (the whole secret when it is short), extended as far as the secret
    // goes on matching. Occurrences may overlap.
    std::vector<bool> hidden(text.size(), false);
    bool any = false;
    for (const std::basic_string<Char>& secret : secrets) {
        if (secret.empty()) continue;
        const std::basic_string_view<Char> whole(secret);
        const std::size_t needed = std::min(whole.size(), kSecretPrefixShown);
        const std::basic_string_view<Char> lead = whole.substr(0, needed);
        for (std::size_t at = text.find(lead); at != std::basic_string_view<Char>::npos; at = text.find(lead, at + 1)) {
            const std::size_t length = MatchLength(text, at, whole);
            std::fill_n(hidden.begin() + static_cast<std::ptrdiff_t>(at), length, true);
            any = true;
        }
    }
    if (!any) return std::basic_string<Char>(text);

    std::basic_string<Char> masked;
    masked.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (!hidden[i]) {
            masked += text[i++];
            continue;
        }
        masked.append(kSecretMask.begin(), kSecretMask.end());
        while (i < text.size() && hidden[i]) ++i;
    }
    return masked;
}

}  // namespace

std::string MaskSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    return Masked(text, secrets);
}

std::u16string MaskSecrets(std::u16string_view text, const std::vector<std::u16string>& secrets) {
    return Masked(text, secrets);
}

}  // namespace base
