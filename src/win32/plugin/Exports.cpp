// The six functions the editor calls, under their plain names (Corvane.def).
#include <windows.h>

#include "framework/PluginState.h"
#include "host/NppRecords.h"
#include "shell/EntryPoints.h"
#include "win32/ModuleFileName.h"

extern "C" {

__declspec(dllexport) BOOL isUnicode() { return shell::entry::IsUnicode(); }

__declspec(dllexport) void setInfo(host::NppData data) {
    // The editor restores a docked panel by the file name of the library it loaded.
    framework::SetModuleFileName(win32::OwnModuleFileName());
    shell::entry::SetInfo(data);
}

__declspec(dllexport) const wchar_t* getName() { return reinterpret_cast<const wchar_t*>(shell::entry::GetName()); }

__declspec(dllexport) host::FuncItem* getFuncsArray(int* count) {
    static_assert(sizeof(int) == sizeof(std::int32_t));
    return shell::entry::GetFuncsArray(reinterpret_cast<std::int32_t*>(count));
}

__declspec(dllexport) void beNotified(host::Notification* notification) { shell::entry::BeNotified(notification); }

__declspec(dllexport) LRESULT messageProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return shell::entry::MessageProc(message, wParam, lParam);
}

}  // extern "C"
