// The plug-in's own name: the settings file's and the installed library's.
// The display name the editor lists the menu under is the shell's.
#pragma once

namespace settings {

inline constexpr char16_t kPluginName[] = u"Corvane";

}  // namespace settings
