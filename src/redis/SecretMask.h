// Which parts of an address text are secrets, for the one masking function
// (base/SecretMask.h) that keeps them out of every message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace redis {

// The secrets an address text holds: the value of every password option, and
// the user info ("user:password") of every tunnel address, each also
// percent-decoded where that reads differently. Keywords match
// ignoring case: a keyword typed in the wrong case is refused, but its value
// is no less a secret.
std::vector<std::string> SecretsOf(std::string_view addressText);
// The same in UTF-16, for texts the user sees.
std::vector<std::u16string> SecretsOf(std::u16string_view addressText);

// The address text with its own secrets masked: for messages that quote it.
std::string MaskSecrets(std::string_view addressText);

// A tunnel address with its user info masked.
std::string MaskUserInfo(std::string_view address);

}  // namespace redis
