#include "shell/Main.h"

#include <mutex>

#include "framework/FailureReport.h"
#include "framework/MenuTable.h"
#include "framework/PluginState.h"
#include "host/NppMessages.h"
#include "shell/Commands.h"
#include "toolkit/FireAndForget.h"

namespace shell {
namespace {

std::mutex initialization;
bool initialized = false;  // guarded by initialization

}  // namespace

std::u16string Main::DisplayName;
std::int32_t Main::BrowserDialogId = 0;
Main* Main::Instance = nullptr;

void Main::EnsureInitialized() {
    const std::lock_guard lock(initialization);
    if (initialized) return;
    InitializeStatics();  // a failure leaves the work to the next call
    initialized = true;
}

void Main::ForgetSession() {
    const std::lock_guard lock(initialization);
    delete Instance;
    Instance = nullptr;
    DisplayName.clear();
    BrowserDialogId = 0;
    toolkit::SetHandlerFailureReporter(nullptr);
    framework::ForgetPluginState();
    initialized = false;
}

void Main::InitializeStatics() {
    DisplayName = u"Redis";
    BrowserDialogId = 0;
    Instance = new Main();  // lives until the process ends, as the editor's callbacks may
    framework::SetNativeName(framework::NewNativeString(DisplayName));
    // A failure that escapes a button handler is shown, never passed into the editor.
    toolkit::SetHandlerFailureReporter(&framework::ReportFailure);
}

void Main::OnSetInfo() {
    framework::MenuTable& menu = framework::MenuTable::Instance();
    const auto showDialog = [] { Main::Instance->ShowDialogCommand(); };
    menu.AddCommand(u"Show dialog", showDialog, {0, 1, 0, 0x79}, false);
    menu.AddCommand(u"-", nullptr, {}, false);
    menu.AddCommand(u"About", &AboutCommand, {1, 0, 1, 0x7B}, false);
    menu.AddCommand(u"Open settings file", &OpenSettingsFileCommand, {0, 1, 0, 0x74}, false);
}

void Main::OnBeNotified(const host::Notification& notification) {
    // Whole 64-bit handles; the main window is read afresh every time.
    if (notification.nmhdr.hwndFrom != framework::StoredNppData().NppHandle) return;
    switch (notification.nmhdr.code) {
        case host::NPPN_TBMODIFICATION:
            framework::MenuTable::Instance().RefreshCommandIds();
            break;
        case host::NPPN_SHUTDOWN:
            OnShutdown();
            break;
        default:
            break;
    }
}

void Main::OnShutdown() {
    if (BrowserWindow) BrowserWindow->Dispose();
    framework::MenuTable::Instance().FreeNativeTable();
    framework::SetNativeName(nullptr);
}

void Main::ShowDialogCommand() {
    // The construction may show a settings box, and boxes have no owner, so
    // the menu still works meanwhile: a second panel would be built and the
    // first registration left with a destroyed window.
    if (buildingPanel_) return;
    if (BrowserWindow) {
        // Visible as the panel's own window says, whoever hid it.
        if (BrowserWindow->Visible()) {
            BrowserWindow->HidePanel();
        } else {
            BrowserWindow->ShowPanel();
        }
        return;
    }
    buildingPanel_ = true;
    const struct Built {
        bool& building;
        ~Built() { building = false; }
    } built{buildingPanel_};
    // Registered under the library's own file name, by which the editor
    // restores the docked panel at its next start. A construction that fails
    // leaves BrowserWindow empty (the failure is reported by the menu
    // command's guard), so the next use builds it again.
    BrowserWindow = std::make_unique<browser::Form1>(BrowserDialogId, framework::ModuleFileName(), nullptr);
}

}  // namespace shell
