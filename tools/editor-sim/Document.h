// One open document of the stand-in editor: its bytes exactly as the plug-in
// sent them, its code page, and where it came from.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct Document {
    std::wstring name;  // "new 1", or the file's path
    std::string bytes;
    std::uint32_t codePage = 65001;
    int view = 0;  // 0 main, 1 second
};

}  // namespace sim
