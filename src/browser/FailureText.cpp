#include "browser/FailureText.h"

#include "base/Failure.h"
#include "base/Utf.h"

namespace browser {

std::u16string FullTextOf(const std::exception_ptr& failure) { return base::Utf8ToUtf16(base::FullText(failure)); }

}  // namespace browser
