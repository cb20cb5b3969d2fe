#include "shell/EntryPoints.h"

#include "framework/FailureReport.h"
#include "framework/MenuTable.h"
#include "framework/PluginState.h"
#include "shell/Main.h"

namespace shell::entry {
namespace {

// Runs an export's work behind the static initialisation; a failure is
// reported and goes no further.
template <class Work>
void Guarded(Work work) noexcept {
    framework::Guarded(&framework::ReportFailure, [&] {
        Main::EnsureInitialized();
        work();
    });
}

}  // namespace

std::int32_t IsUnicode() noexcept {
    Guarded([] {});
    return 1;
}

void SetInfo(host::NppData data) noexcept {
    Guarded([&] {
        framework::StoreNppData(data);
        Main::Instance->OnSetInfo();
    });
}

const char16_t* GetName() noexcept {
    Guarded([] {});
    return framework::NativeName();
}

host::FuncItem* GetFuncsArray(std::int32_t* count) noexcept {
    host::FuncItem* array = nullptr;
    Guarded([&] {
        const framework::MenuTable& menu = framework::MenuTable::Instance();
        if (count != nullptr) *count = menu.Count();
        array = menu.NativeArray();
    });
    return array;
}

void BeNotified(const host::Notification* notification) noexcept {
    Guarded([&] {
        if (notification == nullptr) return;
        // Our own copy: the editor's record is neither kept nor written.
        const host::Notification copy = *notification;
        Main::Instance->OnBeNotified(copy);
    });
}

host::LResult MessageProc(std::uint32_t, host::WParam, host::LParam) noexcept {
    Guarded([] {});
    return 1;
}

}  // namespace shell::entry
