// The editor's docking side: dialogs registered as dockable, the right-hand
// pane that hosts them under a caption bar with float and close buttons, and
// the floating window. Docking notifications go to the dialog's window as
// WM_NOTIFY from the main window, the container number in the code's high
// 16 bits.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "SavedPanels.h"
#include "host/NppRecords.h"

namespace sim {

class DockingManager {
public:
    static constexpr int kCaptionHeight = 24;
    static constexpr unsigned kRightContainer = 1;

    DockingManager(HINSTANCE instance, HWND mainWindow, std::function<void(const std::wstring&)> log);

    // NPPM_DMMREGASDCKDLG: the dialog becomes a plain child of the pane; it is
    // shown only when its own window is visible at this moment.
    void Register(const host::TbData& record);
    // NPPM_DMMSHOW and NPPM_DMMHIDE.
    void Show(HWND client);
    void Hide(HWND client);
    // The close button: DMN_CLOSE, then the panel closes when its message result stays 0.
    void Close(HWND client);
    // Floats a docked dialog (DMN_FLOAT) or docks a floating one again (DMN_DOCK).
    void ToggleFloat(HWND client);
    // The user at the first dialog: its close button (the pane's, or the
    // floating window's), and the float button (or docking it back).
    void PressClose();
    void PressFloat();

    // The width the right-hand pane takes of the main window's client area;
    // places the pane and its dialog.
    int Layout(const RECT& client);
    // The dialog registered first, or null.
    HWND FirstClient() const { return dialogs_.empty() ? nullptr : dialogs_.front().client; }
    bool IsDocked(HWND window) const;
    // Each registered dialog's module name, dialog id and whether it is shown,
    // as the editor saves them at exit.
    std::vector<SavedPanel> States() const;
    // Each dialog, its state and controls; entryState tells whether the menu
    // entry of a dialog id is checked.
    std::wstring Describe(const std::function<bool(int)>& entryChecked) const;

private:
    struct Dialog {
        host::TbData record;  // as handed over; its strings are the plug-in's
        std::wstring module;  // copied: the plug-in frees its strings at shutdown
        HWND client;
        bool floating = false;
        HWND floatWindow = nullptr;
    };

    static LRESULT CALLBACK PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FloatProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    Dialog* Find(HWND client);
    Dialog* Docked();  // the docked dialog that is shown, if any
    void Notify(Dialog& dialog, unsigned code);
    void RelayoutMain();
    void PaintCaption();

    HINSTANCE instance_;
    HWND main_;
    HWND pane_ = nullptr;
    HWND floatButton_ = nullptr;
    HWND closeButton_ = nullptr;
    std::function<void(const std::wstring&)> log_;
    std::vector<Dialog> dialogs_;
};

}  // namespace sim
