// Key chords as text ("Ctrl+Shift+F12") both ways.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct KeyChord {
    bool ctrl = false, alt = false, shift = false;
    unsigned virtualKey = 0;
};

std::wstring ChordText(const KeyChord& chord);
// Parses "Alt+F10", "Shift+Escape", "Enter", "Tab", "A"; false when unknown.
bool ParseChord(const std::wstring& text, KeyChord& chord);

}  // namespace sim
