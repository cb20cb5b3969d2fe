// The plug-in's entry class: its static state, the one-time initialisation and
// the work behind setInfo.
#pragma once

#include <cstdint>
#include <string>

#include "host/NppRecords.h"

namespace shell {

class Main {
public:
    static std::u16string DisplayName;
    static std::int32_t BrowserDialogId;
    static Main* Instance;

    // Runs once per process, before the work of the first export call.
    static void EnsureInitialized();

    // Builds the four menu entries.
    void OnSetInfo();
    // Acts on the notifications of the editor's main window only.
    void OnBeNotified(const host::Notification& notification);
    // Disposes the panel, then frees the native menu table and display name.
    void OnShutdown();

    void ShowDialogCommand();

private:
    static void InitializeStatics();
};

}  // namespace shell
