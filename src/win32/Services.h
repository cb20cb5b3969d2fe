// Installs the Windows back ends of every platform service and the editor
// gateway, once, when the plug-in's DLL is loaded; releases what they leave
// in the process when it is unloaded.
#pragma once

namespace win32 {

void InstallServices() noexcept;

// Takes away what must not outlive the module: the dispatcher's window and
// the window classes, whose procedures are in its code. For the module's
// unloading, on the thread that unloads it.
void ReleaseServices() noexcept;

}  // namespace win32
