// Script commands that read and drive the plug-in's top-level windows.
#pragma once

namespace sim {

class Script;

// Registers window, window-changes, window-design, window-size, window-click,
// window-close and active.
void RegisterWindowCommands(Script& script);

}  // namespace sim
