// The texts of the key browser's failure messages.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace browser {

inline constexpr char16_t kMessageCaption[] = u"Corvane";
inline constexpr char16_t kTimeoutText[] =
    u"Redis connection timeout, check the server address and/or if the server is online.";

// The failure's full text (kind, message, wrapped failures) as the user sees it.
std::u16string FullTextOf(const std::exception_ptr& failure);

// The message of a press with the secrets of its address text masked
// wherever they stand, in the client's words and in the server's quoted in
// them alike: every message a press shows goes through here.
std::u16string WithoutSecrets(std::u16string_view message, std::u16string_view addressText);

}  // namespace browser
