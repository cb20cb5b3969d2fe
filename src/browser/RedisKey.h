// One key of the listing, the object behind one row of the key table: its name
// as text, its expiry time and its size text, fixed when it is made.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace browser {

class RedisKey {
public:
    using UtcMilliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

    // name: the key's bytes as the server sent them (nullopt: a key without a name).
    RedisKey(std::optional<std::string> name, std::optional<UtcMilliseconds> expiry, std::u16string size);

    // The name decoded as UTF-8, each malformed sequence replaced by U+FFFD.
    const std::optional<std::u16string>& Key() const { return key_; }
    const std::optional<UtcMilliseconds>& Expiry() const { return expiry_; }
    const std::u16string& Size() const { return size_; }
    // The bytes to ask the server for: a name that is not UTF-8 does not
    // survive the trip through its text.
    const std::optional<std::string>& NameBytes() const { return name_; }

    // Key, " | ", Size; an absent Key counts as empty.
    std::u16string ToString() const;

private:
    std::optional<std::string> name_;
    std::optional<std::u16string> key_;
    std::optional<UtcMilliseconds> expiry_;
    std::u16string size_;
};

}  // namespace browser
