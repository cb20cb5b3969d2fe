// The plug-in's entry class: its static state, the one-time initialisation and
// the work behind setInfo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "browser/Form1.h"
#include "host/NppRecords.h"

namespace shell {

class Main {
public:
    static std::u16string DisplayName;
    static std::int32_t BrowserDialogId;
    static Main* Instance;

    // Runs once per process, before the work of the first export call.
    static void EnsureInitialized();
    // Deletes the instance and puts every static, with the plug-in state,
    // back as the first export call finds them, freeing no native block. Lets
    // one test program play an editor session per test; the panel, if one
    // was built, must have been destroyed with the world it was built in.
    static void ForgetSession();

    // Builds the four menu entries.
    void OnSetInfo();
    // Acts on the notifications of the editor's main window only.
    void OnBeNotified(const host::Notification& notification);
    // Disposes the panel, then frees the native menu table and display name.
    void OnShutdown();

    // First use: builds the key browser panel, which docks itself shown.
    // Later uses hide it when its window is visible and show it otherwise;
    // a use while the panel is being built does nothing.
    void ShowDialogCommand();

    // The key browser panel, once its construction has completed; kept (even
    // disposed) until the process ends.
    std::unique_ptr<browser::Form1> BrowserWindow;

private:
    static void InitializeStatics();

    bool buildingPanel_ = false;
};

}  // namespace shell
