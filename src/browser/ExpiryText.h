// How the Expiration cell shows a key's expiry time: in UTC as stored, with the
// culture's short date and short time, or the short date alone at midnight.
#pragma once

#include <chrono>
#include <string>

#include "platform/Culture.h"

namespace browser {

std::u16string ExpiryText(std::chrono::sys_time<std::chrono::milliseconds> instant, const platform::Culture& culture);

}  // namespace browser
