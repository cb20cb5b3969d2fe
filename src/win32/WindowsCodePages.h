// Code pages through the system's own conversion tables.
#pragma once

#include "platform/CodePages.h"

namespace win32 {

class WindowsCodePages : public platform::CodePages {
public:
    std::uint32_t AnsiCodePage() const override;
    std::optional<std::string> Encode(std::uint32_t codePage, std::u16string_view text) const override;
};

}  // namespace win32
