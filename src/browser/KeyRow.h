// The key table's row of one key: its cells made from the RedisKey that its
// hidden Obj cell holds, each time the table asks for one.
#pragma once

#include <memory>

#include "browser/RedisKey.h"
#include "toolkit/GridRow.h"

namespace browser {

// Key: the name's text, or nothing for a key without a name; Expiration:
// the expiry time, or nothing; Size: the size text; Obj: the key itself.
std::unique_ptr<toolkit::GridRow> KeyRowOf(std::shared_ptr<const RedisKey> key);

}  // namespace browser
