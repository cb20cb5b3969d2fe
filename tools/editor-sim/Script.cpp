#include "Script.h"

#include <cstdio>
#include <sstream>

#include "EditorSim.h"
#include "KeyNames.h"
#include "SimText.h"

namespace sim {
namespace {

void Print(const std::wstring& text) {
    const std::string out = ToUtf8(text);
    fwrite(out.data(), 1, out.size(), stdout);
    fflush(stdout);
}

// Words separated by blanks; "double quotes" keep blanks inside a word.
Script::Arguments Split(const std::wstring& line) {
    Script::Arguments words;
    std::wstring word;
    bool quoted = false, any = false;
    for (wchar_t c : line) {
        if (c == L'"') {
            quoted = !quoted;
            any = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

}  // namespace

Script::Script(EditorSim& editor) : editor_(editor) {}

void Script::Register(const std::wstring& name, const std::wstring& usage, Handler handler) {
    commands_[name] = Command{usage, std::move(handler)};
}

std::wstring Script::Usage() const {
    std::wstring text = L"commands:\n";
    for (const auto& [name, command] : commands_) text += L"  " + name + L" " + command.usage + L"\n";
    return text;
}

int Script::Run(std::istream& input) {
    int failures = 0;
    std::string raw;
    while (std::getline(input, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::wstring line = FromUtf8(raw);
        const auto first = line.find_first_not_of(L" \t");
        if (first == std::wstring::npos || line[first] == L'#') continue;
        Print(L"> " + line.substr(first) + L"\n");
        bool failed = false;
        std::wstring output = Execute(line.substr(first), failed);
        if (!output.empty() && output.back() != L'\n') output += L"\n";
        Print(output);
        if (failed) ++failures;
        if (line.substr(first) == L"quit") return failures;
    }
    PostMessageW(editor_.MainWindow(), WM_CLOSE, 0, 0);
    return failures;
}

std::wstring Script::Execute(const std::wstring& line, bool& failed) {
    const Arguments words = Split(line);
    const auto found = commands_.find(words.front());
    if (found == commands_.end()) {
        failed = true;
        return L"! unknown command\n" + Usage();
    }
    failure_.clear();
    const Arguments arguments(words.begin() + 1, words.end());
    std::wstring output = found->second.handler(*this, arguments);
    if (!failure_.empty()) {
        failed = true;
        output += L"! " + failure_ + L"\n";
    }
    return output;
}

std::wstring Script::OnUi(const std::function<std::wstring()>& work) {
    std::wstring output;
    std::function<void()> job = [&] { output = work(); };
    SendMessageW(editor_.MainWindow(), kRunOnUi, 0, reinterpret_cast<LPARAM>(&job));
    return output;
}

bool Script::Sync(DWORD timeoutMs) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PostMessageW(editor_.MainWindow(), kSync, 0, reinterpret_cast<LPARAM>(done));
    const bool synced = WaitForSingleObject(done, timeoutMs) == WAIT_OBJECT_0;
    // Left open on a time-out: the UI thread may still set it later.
    if (synced) CloseHandle(done);
    return synced;
}

void Script::SendKeys(const std::wstring& chordText) {
    KeyChord chord;
    if (!ParseChord(chordText, chord)) {
        Fail(L"unknown key " + chordText);
        return;
    }
    std::vector<INPUT> inputs;
    auto press = [&](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (chord.ctrl) press(VK_CONTROL, false);
    if (chord.alt) press(VK_MENU, false);
    if (chord.shift) press(VK_SHIFT, false);
    press(static_cast<WORD>(chord.virtualKey), false);
    press(static_cast<WORD>(chord.virtualKey), true);
    if (chord.shift) press(VK_SHIFT, true);
    if (chord.alt) press(VK_MENU, true);
    if (chord.ctrl) press(VK_CONTROL, true);
    SendInputAndWait(inputs);
}

void Script::SendInputAndWait(std::vector<INPUT>& inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Input is read after posted messages, and a loaded machine may take a while to
    // deliver it all: wait until the UI thread's queue holds none, then sync.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    do {
        Sleep(20);
    } while (!OnUi([] { return HIWORD(GetQueueStatus(QS_INPUT)) != 0 ? L"pending" : L""; }).empty() &&
             GetTickCount64() < deadline);
    Sync();
}

}  // namespace sim
