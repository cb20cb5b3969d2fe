#include "browser/RedisKey.h"

#include <utility>

#include "base/Utf.h"

namespace browser {

RedisKey::RedisKey(std::optional<std::string> name, std::optional<UtcMilliseconds> expiry, std::u16string size)
    : name_(std::move(name)), key_(base::Utf8ToUtf16IfPresent(name_)), expiry_(expiry), size_(std::move(size)) {}

std::u16string RedisKey::ToString() const { return key_.value_or(u"") + u" | " + size_; }

}  // namespace browser
