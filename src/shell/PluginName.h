// The plug-in's two names: its own ("Corvane": settings file, library folder)
// and the display name the editor lists its menu under.
#pragma once

namespace shell {

inline constexpr char16_t kPluginName[] = u"Corvane";

}  // namespace shell
