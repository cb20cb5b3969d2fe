// The order of the listing: keys by their texts under the culture's linguistic
// comparison, those whose texts compare equal in the order they came.
#pragma once

#include <string>
#include <vector>

#include "platform/Culture.h"

namespace browser {

// Drops the keys without text (the empty name) and orders the rest by
// KeyText; each key's sort key is computed once, all into one buffer.
std::vector<std::string> InKeyOrder(std::vector<std::string> keys, const platform::Culture& culture);

}  // namespace browser
