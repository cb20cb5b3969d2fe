#include "PluginHost.h"

namespace sim {
namespace {

template <class Fn>
bool Find(HMODULE module, const char* name, Fn& function, std::wstring& error) {
    function = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (function == nullptr) error = L"export missing: " + std::wstring(name, name + strlen(name));
    return function != nullptr;
}

}  // namespace

bool PluginHost::Load(const std::wstring& path, std::wstring& error) {
    module_ = LoadLibraryW(path.c_str());
    if (module_ == nullptr) {
        error = L"cannot load " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    const bool complete =
        Find(module_, "isUnicode", isUnicode_, error) && Find(module_, "setInfo", setInfo_, error) &&
        Find(module_, "getName", getName_, error) && Find(module_, "getFuncsArray", getFuncsArray_, error) &&
        Find(module_, "beNotified", beNotified_, error) && Find(module_, "messageProc", messageProc_, error);
    if (!complete) Unload();
    return complete;
}

void PluginHost::Unload() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
}

std::wstring PluginHost::Name() const {
    const wchar_t* name = getName_();
    return name != nullptr ? std::wstring(name) : std::wstring();
}

void PluginHost::Notify(HWND from, UINT_PTR id, UINT code) const {
    host::Notification notification{};
    notification.nmhdr.hwndFrom = from;
    notification.nmhdr.idFrom = id;
    notification.nmhdr.code = code;
    beNotified_(&notification);
}

}  // namespace sim
