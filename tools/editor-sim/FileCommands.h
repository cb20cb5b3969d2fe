// Script commands that read files which programs outside the editor write
// (a stand-in browser's record of what it was asked to open), and look for folders.
#pragma once

namespace sim {

class Script;

// Registers file and folder.
void RegisterFileCommands(Script& script);

}  // namespace sim
