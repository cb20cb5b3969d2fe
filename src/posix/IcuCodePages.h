// Windows code pages through ICU's converters, so native tests can run the
// conversions that the editor's documents need.
#pragma once

#include "platform/CodePages.h"

namespace posix {

class IcuCodePages : public platform::CodePages {
public:
    // The code page that stands for "the system's ANSI code page" here.
    explicit IcuCodePages(std::uint32_t ansiCodePage = 1252) : ansiCodePage_(ansiCodePage) {}

    std::uint32_t AnsiCodePage() const override { return ansiCodePage_; }
    std::optional<std::string> Encode(std::uint32_t codePage, std::u16string_view text) const override;

private:
    std::uint32_t ansiCodePage_;
};

}  // namespace posix
