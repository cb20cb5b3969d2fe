// One key of the listing, the object behind one row of the key table: its name
// as text, its expiry time and its size text, fixed when it is made.
//
// A table of a million keys holds a million of these, so each is held
// compactly: the name's bytes and the size text share one block, the expiry
// is one integer, and the texts are made from them when asked.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace browser {

class RedisKey {
public:
    using UtcMilliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

    // name: the key's bytes as the server sent them (nullopt: a key without a name).
    RedisKey(std::optional<std::string_view> name, std::optional<UtcMilliseconds> expiry, std::u16string_view size);

    // The name decoded as UTF-8, each malformed sequence replaced by U+FFFD.
    std::optional<std::u16string> Key() const;
    std::optional<UtcMilliseconds> Expiry() const;
    std::u16string Size() const;
    // The bytes to ask the server for: a name that is not UTF-8 does not
    // survive the trip through its text.
    std::optional<std::string> NameBytes() const;

    // Key, " | ", Size; an absent Key counts as empty.
    std::u16string ToString() const;

private:
    static constexpr std::uint32_t kNoName = UINT32_MAX;
    // The earliest instant there is stands for none: no server gives it.
    static constexpr std::int64_t kNoExpiry = INT64_MIN;

    std::string_view Name() const { return {text_.get(), nameLength_ == kNoName ? 0 : nameLength_}; }
    std::string_view SizeUtf8() const;

    std::unique_ptr<char[]> text_;  // the name's bytes, then the size text in UTF-8
    std::uint32_t nameLength_;      // kNoName for a key without a name
    std::uint32_t sizeLength_;      // of the size text in UTF-8
    std::int64_t expiry_;           // milliseconds since 1970-01-01 UTC, or kNoExpiry
};

}  // namespace browser
