// Script commands that watch whether the editor stays responsive while the
// plug-in works: a probe of the main window's message loop, and what keys
// typed meanwhile delivered to an editing view.
#pragma once

namespace sim {

class Script;

// Registers probe, probe-typing and probe-typed.
void RegisterProbeCommands(Script& script);

}  // namespace sim
