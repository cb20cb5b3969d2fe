#include "SavedPanels.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SimText.h"

namespace sim {
namespace {

constexpr char kModule[] = "module=\"";
constexpr char kId[] = " id=";
constexpr char kVisible[] = " visible=";

// A line as WriteSavedPanels writes it; false for anything else.
bool Parse(const std::string& line, SavedPanel& panel) {
    if (line.rfind("panel ", 0) != 0) return false;
    const std::size_t module = line.find(kModule);
    if (module == std::string::npos) return false;
    const std::size_t moduleEnd = line.find('"', module + sizeof kModule - 1);
    const std::size_t id = line.find(kId, moduleEnd);
    const std::size_t visible = line.find(kVisible, moduleEnd);
    if (moduleEnd == std::string::npos || id == std::string::npos || visible == std::string::npos) return false;
    panel.module = FromUtf8(line.substr(module + sizeof kModule - 1, moduleEnd - module - (sizeof kModule - 1)));
    panel.id = std::atoi(line.c_str() + id + sizeof kId - 1);
    panel.visible = line.compare(visible + sizeof kVisible - 1, 3, "yes") == 0;
    return true;
}

}  // namespace

std::vector<SavedPanel> ReadSavedPanels(const std::wstring& path) {
    std::vector<SavedPanel> panels;
    std::ifstream file{std::filesystem::path(path)};
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        SavedPanel panel;
        if (Parse(line, panel)) panels.push_back(std::move(panel));
    }
    return panels;
}

void WriteSavedPanels(const std::wstring& path, const std::vector<SavedPanel>& panels) {
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    for (const SavedPanel& panel : panels) {
        file << "panel module=\"" << ToUtf8(panel.module) << "\" id=" << panel.id
             << " visible=" << (panel.visible ? "yes" : "no") << "\r\n";
    }
}

bool SameModule(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::vector<SavedPanel> Updated(std::vector<SavedPanel> saved, const std::vector<SavedPanel>& now) {
    for (const SavedPanel& panel : now) {
        const auto same = std::find_if(saved.begin(), saved.end(), [&](const SavedPanel& old) {
            return old.id == panel.id && SameModule(old.module, panel.module);
        });
        if (same != saved.end()) {
            *same = panel;
        } else {
            saved.push_back(panel);
        }
    }
    return saved;
}

}  // namespace sim
