#include "posix/IcuCodePages.h"

#include <unicode/ucnv.h>

#include <memory>
#include <string>

namespace posix {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU knows the Windows code pages under several aliases.
Converter Open(std::uint32_t codePage) {
    const std::string number = std::to_string(codePage);
    for (const std::string& name : {"windows-" + number, "cp" + number, "ibm-" + number}) {
        UErrorCode status = U_ZERO_ERROR;
        Converter converter(ucnv_open(name.c_str(), &status));
        if (U_SUCCESS(status) && converter) return converter;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> IcuCodePages::Encode(std::uint32_t codePage, std::u16string_view text) const {
    Converter converter = Open(codePage);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Best fit where the table has one, '?' where there is none.
    ucnv_setFallback(converter.get(), true);
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    status = U_ZERO_ERROR;
    const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), bytes.data(), needed, source, length, &status);
    // A result of exactly the buffer's size reports a missing terminator, which we do not need.
    if (U_FAILURE(status)) return std::nullopt;
    return bytes;
}

}  // namespace posix
