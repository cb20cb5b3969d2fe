// Installs the Windows back ends of every platform service and the editor
// gateway, once, when the plug-in's DLL is loaded.
#pragma once

namespace win32 {

void InstallServices() noexcept;

}  // namespace win32
