// The text of a key as the listing filters, orders and shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace browser {

// The name's bytes decoded as UTF-8 (U+FFFD for each malformed sequence);
// "(null)" for a key with no name at all.
std::u16string KeyText(std::optional<std::string_view> key);
// True when KeyText has at least one character: only the empty name is dropped.
bool HasKeyText(std::optional<std::string_view> key);

}  // namespace browser
