#include "browser/RedisKey.h"

#include <cstring>
#include <stdexcept>

#include "base/Utf.h"

namespace browser {

RedisKey::RedisKey(std::optional<std::string_view> name, std::optional<UtcMilliseconds> expiry,
                   std::u16string_view size)
    : expiry_(expiry ? expiry->time_since_epoch().count() : kNoExpiry) {
    const std::string sizeUtf8 = base::Utf16ToUtf8(size);
    const std::size_t nameLength = name ? name->size() : 0;
    if (nameLength >= kNoName || sizeUtf8.size() >= UINT32_MAX) throw std::length_error("key name too long");
    nameLength_ = name ? static_cast<std::uint32_t>(nameLength) : kNoName;
    sizeLength_ = static_cast<std::uint32_t>(sizeUtf8.size());
    if (nameLength + sizeUtf8.size() == 0) return;
    text_ = std::make_unique_for_overwrite<char[]>(nameLength + sizeUtf8.size());
    if (nameLength > 0) std::memcpy(text_.get(), name->data(), nameLength);
    if (!sizeUtf8.empty()) std::memcpy(text_.get() + nameLength, sizeUtf8.data(), sizeUtf8.size());
}

std::string_view RedisKey::SizeUtf8() const { return {text_.get() + Name().size(), sizeLength_}; }

std::optional<std::u16string> RedisKey::Key() const {
    if (nameLength_ == kNoName) return std::nullopt;
    return base::Utf8ToUtf16(Name());
}

std::optional<RedisKey::UtcMilliseconds> RedisKey::Expiry() const {
    if (expiry_ == kNoExpiry) return std::nullopt;
    return UtcMilliseconds(std::chrono::milliseconds(expiry_));
}

std::u16string RedisKey::Size() const { return base::Utf8ToUtf16(SizeUtf8()); }

std::optional<std::string> RedisKey::NameBytes() const {
    if (nameLength_ == kNoName) return std::nullopt;
    return std::string(Name());
}

std::u16string RedisKey::ToString() const { return Key().value_or(u"") + u" | " + Size(); }

}  // namespace browser
