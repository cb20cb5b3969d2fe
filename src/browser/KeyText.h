// The text of a key as the listing filters, orders and shows it.
#pragma once

#include <optional>
#include <string>

namespace browser {

// The name's bytes decoded as UTF-8 (U+FFFD for each malformed sequence);
// "(null)" for a key with no name at all.
std::u16string KeyText(const std::optional<std::string>& key);
// True when KeyText has at least one character: only the empty name is dropped.
bool HasKeyText(const std::optional<std::string>& key);

}  // namespace browser
