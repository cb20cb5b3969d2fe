// Conversion of text to a document's code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Service.h"

namespace platform {

class CodePages {
public:
    virtual ~CodePages() = default;
    // The system's ANSI code page.
    virtual std::uint32_t AnsiCodePage() const = 0;
    // The text in that code page, best-fit characters where there is no exact
    // one and '?' where there is neither; nullopt when the code page is not supported.
    virtual std::optional<std::string> Encode(std::uint32_t codePage, std::u16string_view text) const = 0;
};

inline const CodePages& CodePageConverter() { return Service<CodePages>::Get(); }

}  // namespace platform
