#include <windows.h>

#include "win32/Services.h"

// Only pointers are set here; anything that needs the loader or a window waits
// for the first export call. At unloading (FreeLibrary), what would keep a
// window procedure in the freed code goes; at the end of the process
// (reserved not null) the system takes everything away itself, and the other
// threads are gone already.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        win32::InstallServices();
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        win32::ReleaseServices();
    }
    return TRUE;
}
