#include "browser/FailureText.h"

#include "base/Failure.h"
#include "base/SecretMask.h"
#include "base/Utf.h"
#include "redis/SecretMask.h"

namespace browser {

std::u16string FullTextOf(const std::exception_ptr& failure) { return base::Utf8ToUtf16(base::FullText(failure)); }

std::u16string WithoutSecrets(std::u16string_view message, std::u16string_view addressText) {
    return base::MaskSecrets(message, redis::SecretsOf(addressText));
}

}  // namespace browser
