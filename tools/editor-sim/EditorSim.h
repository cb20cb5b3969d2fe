// The stand-in editor's main window: menu bar with the plug-in's submenu, two
// editing components with their documents, and the answers to the editor
// messages that a plug-in sends.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DockingManager.h"
#include "Document.h"
#include "PluginHost.h"
#include "ScintillaView.h"

namespace sim {

struct Folders {
    std::wstring program;  // the folder of editor-sim.exe, which holds its own configuration
    std::wstring plugins;  // plugins home: <program>\plugins
    std::wstring config;   // plugins config: <plugins>\Config
};

class EditorSim {
public:
    static constexpr UINT kFirstCommandId = 22000;

    EditorSim(HINSTANCE instance, Folders folders);
    ~EditorSim();

    HWND MainWindow() const { return window_; }
    const Folders& folders() const { return folders_; }

    // Loads plugins\Corvane\Corvane.dll and introduces it as the editor does:
    // setInfo, getName, getFuncsArray, menu, command ids, toolbar
    // modification, the panels saved visible at the last exit, ready.
    bool LoadPlugin(const std::wstring& path, std::wstring& error);
    int RunMessageLoop();

    // What the script reads (call on the UI thread).
    std::wstring DescribeMenu() const;
    std::wstring DescribeDocuments(bool withBytes) const;
    std::size_t DocumentCount() const { return documents_.size(); }
    std::wstring TakeMessageLog(bool clear);
    int CommandIdOf(const std::wstring& label) const;
    void SetCurrentView(int view);
    ScintillaView& View(int view) { return *views_[view == 0 ? 0 : 1]; }
    const PluginHost& Plugin() const { return plugin_; }
    DockingManager& Docking() { return *docking_; }
    std::wstring DescribePanels() const;
    // Which window has the keyboard focus: a view, a control of a docked panel, or another.
    std::wstring DescribeFocus() const;
    void NotifyPlugin(HWND from, UINT code) const { plugin_.Notify(from, 0, code); }

    // Messages the editor's loop must give a modeless dialog first.
    void AddModeless(HWND dialog);
    void RemoveModeless(HWND dialog);

    Document& NewDocument(int view, std::wstring name);
    void Log(const std::wstring& line);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // NPPM_* messages; false when the message is not one of the editor's.
    bool OnEditorMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT AnswerText(const std::wstring& text, WPARAM room, LPARAM buffer) const;
    LRESULT OpenFile(const wchar_t* path);
    void BuildPluginMenu();
    // Runs, for each panel saved visible whose module name is the plug-in's
    // library file name, the plug-in's menu command with the panel's id.
    void RestorePanels();
    // Saves each docked panel's module name, id and visibility.
    void SavePanels();
    std::wstring ConfigurationFile() const { return folders_.program + L"\\config.txt"; }
    void Layout();
    void Shutdown();

    HINSTANCE instance_;
    Folders folders_;
    HWND window_ = nullptr;
    HMENU pluginMenu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    std::unique_ptr<ScintillaView> views_[2];
    std::unique_ptr<DockingManager> docking_;
    int currentView_ = 0;
    std::vector<std::unique_ptr<Document>> documents_;
    int newDocuments_ = 0;
    std::vector<HWND> modeless_;
    PluginHost plugin_;
    std::wstring pluginFileName_;  // the library's file name, as the editor knows its plug-ins
    std::wstring pluginName_;
    std::vector<std::wstring> commandLabels_;
    bool shutDown_ = false;

    mutable std::mutex logMutex_;
    std::wstring log_;
};

}  // namespace sim
