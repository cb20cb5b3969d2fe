// The editor's record of docked plug-in panels from one run to the next, kept
// in its own configuration beside the program: at exit each docked panel's
// module name, dialog id and visibility; at start the panels saved visible
// come back through their plug-in's menu command of that index.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct SavedPanel {
    std::wstring module;  // the module name of its docking registration
    int id = 0;           // its dialog id: the index of the menu command that shows it
    bool visible = false;
};

// One line per panel: panel module="Corvane.dll" id=0 visible=yes. No file: none.
std::vector<SavedPanel> ReadSavedPanels(const std::wstring& path);
void WriteSavedPanels(const std::wstring& path, const std::vector<SavedPanel>& panels);

// The editor matches module names with library file names ignoring case.
bool SameModule(const std::wstring& a, const std::wstring& b);

// The saved panels with those of this run in the place of the same module
// and id; panels of plug-ins not loaded this time stay as they were.
std::vector<SavedPanel> Updated(std::vector<SavedPanel> saved, const std::vector<SavedPanel>& now);

}  // namespace sim
