// The script mode: commands read line by line on a thread of their own, each
// carried out on the editor's UI thread where it touches windows, and what
// was seen printed to standard output.
#pragma once

#include <windows.h>

#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace sim {

class EditorSim;

class Script {
public:
    using Arguments = std::vector<std::wstring>;
    using Handler = std::function<std::wstring(Script&, const Arguments&)>;

    // Messages the main window handles for the script.
    static constexpr UINT kRunOnUi = WM_APP + 1;
    static constexpr UINT kSync = WM_APP + 2;

    explicit Script(EditorSim& editor);

    void Register(const std::wstring& name, const std::wstring& usage, Handler handler);
    // Runs the lines of input, then closes the editor. Returns the number of failed commands.
    int Run(std::istream& input);

    // Helpers for command handlers.
    EditorSim& Editor() { return editor_; }
    // Runs work on the UI thread (also while it sits in a modal loop) and returns its output.
    std::wstring OnUi(const std::function<std::wstring()>& work);
    // Waits until the UI thread has handled everything posted before (modal loops included).
    bool Sync(DWORD timeoutMs = 10000);
    void SendKeys(const std::wstring& chord);
    // Sends keyboard input and returns once the UI thread has taken all of it from its queue.
    void SendInputAndWait(std::vector<INPUT>& inputs);
    void Fail(const std::wstring& why) { failure_ = why; }

private:
    std::wstring Execute(const std::wstring& line, bool& failed);
    std::wstring Usage() const;

    struct Command {
        std::wstring usage;
        Handler handler;
    };
    EditorSim& editor_;
    std::map<std::wstring, Command> commands_;
    std::wstring failure_;
};

// Registers the commands that every script can use.
void RegisterCoreCommands(Script& script);
// Registers the commands that read and drive a docked panel.
void RegisterPanelCommands(Script& script);

}  // namespace sim
