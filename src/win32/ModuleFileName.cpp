#include "win32/ModuleFileName.h"

#include <windows.h>

#include <string>

#include "win32/WideText.h"

namespace win32 {

std::u16string OwnModuleFileName() noexcept {
    try {
        HMODULE module = nullptr;
        const auto address = reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&OwnModuleFileName));
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                address, &module)) {
            return {};
        }
        // Long paths do not fit MAX_PATH: grow until the whole path fits.
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD units = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
            if (units == 0) return {};
            if (units < path.size()) {
                path.resize(units);
                break;
            }
            path.resize(path.size() * 2);
        }
        return FromWide(path.c_str() + (path.find_last_of(L"\\/") + 1));
    } catch (...) {
        return {};
    }
}

}  // namespace win32
