// Which string table of a version resource gives the file version shown in
// the About window.
#pragma once

#include <string>

#include "platform/VersionInfo.h"

namespace shell {

// The first non-empty FileVersion of: the translation table's first entry (US
// English with code page 1252 without one), then "040904B0", "040904E4" and
// "04090000", each skipped when it is the first. Empty without a resource.
std::u16string FileVersionText(const platform::VersionResource* resource);

}  // namespace shell
