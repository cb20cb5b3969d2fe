// editor-sim: a stand-in for Notepad++ that loads plugins\Corvane\Corvane.dll
// from its own folder and hosts it as the editor does.
//
//   editor-sim.exe                      run interactively
//   editor-sim.exe --script FILE|-      run the commands of FILE (or standard input), print what was seen
//   --plugin PATH                       load another DLL
//   --plugins-dir DIR, --config-dir DIR answers to the plug-in home and config folder queries
//   --portable                          play a portable editor: create no plug-in config folder
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "EditorSim.h"
#include "FileCommands.h"
#include "ProbeCommands.h"
#include "Script.h"
#include "SimText.h"
#include "WindowCommands.h"

namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    sim::Folders folders;
    folders.program = ProgramFolder();
    folders.plugins = folders.program + L"\\plugins";
    std::wstring plugin;
    std::wstring scriptPath;
    bool portable = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--portable") {
            portable = true;
            continue;
        }
        if (i + 1 == argc) {
            fprintf(stderr, "option %s needs a value\n", sim::ToUtf8(option).c_str());
            return 2;
        }
        const std::wstring value = argv[++i];
        if (option == L"--script")
            scriptPath = value;
        else if (option == L"--plugin")
            plugin = value;
        else if (option == L"--plugins-dir")
            folders.plugins = value;
        else if (option == L"--config-dir")
            folders.config = value;
        else {
            fprintf(stderr, "unknown option %s\n", sim::ToUtf8(option).c_str());
            return 2;
        }
    }
    if (folders.config.empty()) folders.config = folders.plugins + L"\\Config";
    if (plugin.empty()) plugin = folders.program + L"\\plugins\\Corvane\\Corvane.dll";
    CreateDirectoryW(folders.plugins.c_str(), nullptr);
    // An installed editor makes the plug-in configuration folder at start; a
    // portable one (configuration beside the program) leaves it to the plug-ins.
    if (!portable) CreateDirectoryW(folders.config.c_str(), nullptr);

    sim::EditorSim editor(GetModuleHandleW(nullptr), folders);
    std::wstring error;
    if (!editor.LoadPlugin(plugin, error)) {
        fprintf(stderr, "editor-sim: %s\n", sim::ToUtf8(error).c_str());
        return 1;
    }

    std::thread runner;
    int failures = 0;
    if (!scriptPath.empty()) {
        runner = std::thread([&] {
            sim::Script script(editor);
            sim::RegisterCoreCommands(script);
            sim::RegisterPanelCommands(script);
            sim::RegisterWindowCommands(script);
            sim::RegisterFileCommands(script);
            sim::RegisterProbeCommands(script);
            if (scriptPath == L"-") {
                failures = script.Run(std::cin);
            } else {
                std::ifstream file(sim::ToUtf8(scriptPath));
                if (!file) {
                    fprintf(stderr, "editor-sim: cannot read %s\n", sim::ToUtf8(scriptPath).c_str());
                    failures = 1;
                    PostMessageW(editor.MainWindow(), WM_CLOSE, 0, 0);
                    return;
                }
                failures = script.Run(file);
            }
        });
    }
    const int status = editor.RunMessageLoop();
    if (runner.joinable()) runner.join();
    // What happened after the script's last look, shutdown included.
    fputs(sim::ToUtf8(editor.TakeMessageLog(true) + L"editor closed\n").c_str(), stdout);
    return failures > 0 ? 3 : status;
}
