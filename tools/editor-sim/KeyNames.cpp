#include "KeyNames.h"

#include <windows.h>

#include <cwctype>

namespace sim {
namespace {

struct NamedKey {
    const wchar_t* name;
    unsigned key;
};

constexpr NamedKey kNamedKeys[] = {
    {L"Enter", VK_RETURN}, {L"Escape", VK_ESCAPE}, {L"Tab", VK_TAB},   {L"Space", VK_SPACE},
    {L"Back", VK_BACK},    {L"Delete", VK_DELETE}, {L"Left", VK_LEFT}, {L"Right", VK_RIGHT},
    {L"Up", VK_UP},        {L"Down", VK_DOWN},     {L"Home", VK_HOME}, {L"End", VK_END},
};

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

}  // namespace

std::wstring ChordText(const KeyChord& chord) {
    std::wstring text;
    if (chord.ctrl) text += L"Ctrl+";
    if (chord.alt) text += L"Alt+";
    if (chord.shift) text += L"Shift+";
    if (chord.virtualKey >= VK_F1 && chord.virtualKey <= VK_F24) {
        text += L"F" + std::to_wstring(chord.virtualKey - VK_F1 + 1);
        return text;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == chord.virtualKey) return text + named.name;
    }
    return text + static_cast<wchar_t>(chord.virtualKey);
}

bool ParseChord(const std::wstring& text, KeyChord& chord) {
    chord = {};
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find(L'+', start);
        const std::wstring part = text.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start);
        if (plus == std::wstring::npos) {
            if (part.size() >= 2 && (part[0] == L'F' || part[0] == L'f') && iswdigit(part[1])) {
                const int number = std::stoi(part.substr(1));
                if (number < 1 || number > 24) return false;
                chord.virtualKey = VK_F1 + number - 1;
                return true;
            }
            for (const NamedKey& named : kNamedKeys) {
                if (SameIgnoringCase(part, named.name)) {
                    chord.virtualKey = named.key;
                    return true;
                }
            }
            if (part.size() == 1 && iswalnum(part[0])) {
                chord.virtualKey = towupper(part[0]);
                return true;
            }
            return false;
        }
        if (SameIgnoringCase(part, L"Ctrl"))
            chord.ctrl = true;
        else if (SameIgnoringCase(part, L"Alt"))
            chord.alt = true;
        else if (SameIgnoringCase(part, L"Shift"))
            chord.shift = true;
        else
            return false;
        start = plus + 1;
    }
}

}  // namespace sim
