// Any bytes decode; decoding is stable once the text is valid.
#include <cstdint>
#include <cstdlib>

#include "base/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = base::Utf8ToUtf16(bytes);
    if (text.size() > size) std::abort();
    const std::string reencoded = base::Utf16ToUtf8(text);
    if (base::Utf8ToUtf16(std::string_view(reencoded)) != text) std::abort();
    return 0;
}
