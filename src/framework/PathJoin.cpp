#include "framework/PathJoin.h"

namespace framework {

std::u16string JoinPath(std::initializer_list<std::u16string_view> parts) {
    std::u16string path;
    for (const std::u16string_view part : parts) {
        if (part.empty()) continue;
        if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
        path += part;
    }
    return path;
}

}  // namespace framework
