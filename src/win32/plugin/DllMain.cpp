#include <windows.h>

#include "win32/Services.h"

// Only pointers are set here; anything that needs the loader or a window waits
// for the first export call.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        win32::InstallServices();
    }
    return TRUE;
}
