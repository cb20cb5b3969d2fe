// Secrets kept out of every text the plug-in shows. Which texts are secrets
// is the caller's to say (the Redis address rules know where a password
// stands); this is the one place that hides them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// What a hidden stretch of text becomes, whatever its length.
inline constexpr std::string_view kSecretMask = "*****";

// A secret's beginning this long or longer counts as the secret: servers cut
// long arguments short when they quote them back in an error.
inline constexpr std::size_t kSecretPrefixShown = 8;

// The text with every stretch that is a secret, or the first
// kSecretPrefixShown or more characters of one, replaced by kSecretMask:
// wherever it stands, inside other words too, and overlapping stretches
// merged into one mask. Empty secrets hide nothing.
std::string MaskSecrets(std::string_view text, const std::vector<std::string>& secrets);
std::u16string MaskSecrets(std::u16string_view text, const std::vector<std::u16string>& secrets);

}  // namespace base
