// Joins path parts the way the editor's folders are combined with file names.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace framework {

// The parts in order with a backslash between them; none is added after a part
// that already ends with a backslash or a slash, and an empty part adds nothing
// (so an empty folder leaves a relative path).
std::u16string JoinPath(std::initializer_list<std::u16string_view> parts);

}  // namespace framework
