// Secrets hidden from messages that echo what the user typed: every message
// that quotes an address text or a tunnel address goes through here.
#pragma once

#include <string>
#include <string_view>

namespace redis {

// The address text with the value of every password option replaced by
// "*****" and the user-info part of every tunnel address masked; everything
// else byte for byte.
std::string MaskSecrets(std::string_view addressText);

// The address with what precedes its last '@' (after "scheme://" or the
// "http:" spelling) replaced by "*****": user name and password alike.
std::string MaskUserInfo(std::string_view address);

}  // namespace redis
