// The texts of the key browser's failure messages.
#pragma once

#include <exception>
#include <string>

namespace browser {

inline constexpr char16_t kMessageCaption[] = u"Corvane";
inline constexpr char16_t kTimeoutText[] =
    u"Redis connection timeout, check the server address and/or if the server is online.";

// The failure's full text (kind, message, wrapped failures) as the user sees it.
std::u16string FullTextOf(const std::exception_ptr& failure);

}  // namespace browser
