#include "win32/Services.h"

#include <windows.h>

#include "framework/EditorGateway.h"
#include "win32/HwndBackend.h"
#include "win32/LocalHeap.h"
#include "win32/MessageBoxDialogs.h"
#include "win32/NativeWindow.h"
#include "win32/NlsCulture.h"
#include "win32/SchannelTls.h"
#include "win32/UiDispatcherWindow.h"
#include "win32/Win32FileSystem.h"
#include "win32/WindowsCodePages.h"
#include "win32/WindowsLinkOpener.h"
#include "win32/WindowsVersionInfo.h"
#include "win32/WinsockTransport.h"

namespace win32 {
namespace {

UiDispatcherWindow& DispatcherWindow() {
    static UiDispatcherWindow dispatcher;
    return dispatcher;
}

}  // namespace

void InstallServices() noexcept {
    static LocalHeap heap;
    static MessageBoxDialogs dialogs;
    static NlsCulture culture;
    static Win32FileSystem files;
    static WindowsCodePages codePages;
    static WindowsVersionInfo versionInfo;
    static WindowsLinkOpener links;
    static WinsockTransportFactory transports;
    static SchannelTlsProvider tls;
    platform::Service<platform::NativeHeap>::Install(&heap);
    platform::Service<platform::Dialogs>::Install(&dialogs);
    platform::Service<platform::Culture>::Install(&culture);
    platform::Service<platform::FileSystem>::Install(&files);
    platform::Service<platform::CodePages>::Install(&codePages);
    platform::Service<platform::VersionInfo>::Install(&versionInfo);
    platform::Service<platform::LinkOpener>::Install(&links);
    platform::Service<redis::TransportFactory>::Install(&transports);
    platform::Service<redis::TlsProvider>::Install(&tls);
    // Neither creates a window here: the first form does, on the UI thread.
    static HwndBackend toolkitBackend(DispatcherWindow());
    platform::Service<toolkit::Dispatcher>::Install(&DispatcherWindow());
    platform::Service<toolkit::Backend>::Install(&toolkitBackend);
    framework::EditorGateway::Install(
        [](host::Hwnd window, std::uint32_t message, host::WParam wParam, host::LParam lParam) -> host::LResult {
            return SendMessageW(static_cast<HWND>(window), message, wParam, lParam);
        });
}

void ReleaseServices() noexcept {
    DispatcherWindow().Release();
    NativeWindow::UnregisterClasses();
}

}  // namespace win32
