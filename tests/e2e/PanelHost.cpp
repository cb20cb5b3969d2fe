// A plug-in for the end-to-end tests of the key browser panel: the six
// exports with a menu of "Show dialog" (Alt+F10), which builds the panel on
// its first use and then hides and shows it, and "Sample keys", which fills
// its table as a listing does; shutdown disposes the panel. It plays the
// shell's part until the shell builds the panel.
#include <windows.h>

#include <memory>

#include "browser/Form1.h"
#include "browser/RedisKey.h"
#include "framework/FailureReport.h"
#include "framework/MenuTable.h"
#include "framework/PluginState.h"
#include "host/NppMessages.h"
#include "win32/Services.h"

namespace {

std::unique_ptr<browser::Form1> panel;

void ShowDialog() {
    if (panel == nullptr) {
        panel = std::make_unique<browser::Form1>(0, u"Redis.dll", nullptr);
    } else if (panel->Visible()) {
        panel->HidePanel();
    } else {
        panel->ShowPanel();
    }
}

// Three rows, appended one by one after the table is cleared.
void SampleKeys() {
    using namespace std::chrono;
    if (panel == nullptr) return;
    struct Sample {
        const char* name;
        std::optional<browser::RedisKey::UtcMilliseconds> expiry;
        const char16_t* size;
    };
    const Sample samples[] = {
        {"user:1", sys_days(2025y / 1 / 2) + 15h + 4min, u"512.00 B"},
        {"cache", std::nullopt, u"10.00 KB"},
        {"alpha", sys_days(2025y / 3 / 1), u"2.00 B"},
    };
    toolkit::GridModel& table = panel->dataGridView1.Model();
    table.ClearRows();
    for (const Sample& sample : samples) {
        auto key = std::make_shared<const browser::RedisKey>(sample.name, sample.expiry, sample.size);
        toolkit::CellValue expiry;
        if (sample.expiry) expiry = *sample.expiry;
        table.AddRow({*key->Key(), expiry, key->Size(), toolkit::CellObject(key)});
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        win32::InstallServices();
    }
    return TRUE;
}

extern "C" {

__declspec(dllexport) BOOL isUnicode() { return TRUE; }

__declspec(dllexport) void setInfo(host::NppData data) {
    framework::StoreNppData(data);
    try {
        framework::MenuTable::Instance().AddCommand(u"Show dialog", &ShowDialog, {0, 1, 0, VK_F10}, false);
        framework::MenuTable::Instance().AddCommand(u"Sample keys", &SampleKeys, {}, false);
    } catch (...) {
        framework::ReportFailure(std::current_exception());
    }
}

__declspec(dllexport) const wchar_t* getName() {
    static const char16_t* name = framework::NewNativeString(u"Redis");
    return reinterpret_cast<const wchar_t*>(name);
}

__declspec(dllexport) host::FuncItem* getFuncsArray(int* count) {
    *count = framework::MenuTable::Instance().Count();
    return framework::MenuTable::Instance().NativeArray();
}

__declspec(dllexport) void beNotified(host::Notification* notification) {
    if (notification->nmhdr.hwndFrom != framework::StoredNppData().NppHandle) return;
    if (notification->nmhdr.code == host::NPPN_TBMODIFICATION) framework::MenuTable::Instance().RefreshCommandIds();
    if (notification->nmhdr.code == host::NPPN_SHUTDOWN) {
        if (panel != nullptr) panel->Dispose();
        framework::MenuTable::Instance().FreeNativeTable();
    }
}

__declspec(dllexport) LRESULT messageProc(UINT, WPARAM, LPARAM) { return TRUE; }

}  // extern "C"
