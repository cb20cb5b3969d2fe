// Loads a plug-in DLL and talks to it through its six exports, in the order
// the editor uses them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/NppRecords.h"

namespace sim {

class PluginHost {
public:
    // Loads the library and finds all six exports; false with a reason otherwise.
    bool Load(const std::wstring& path, std::wstring& error);
    void Unload();
    bool Loaded() const { return module_ != nullptr; }

    bool IsUnicode() const { return isUnicode_(); }
    void SetInfo(const host::NppData& data) const { setInfo_(data); }
    std::wstring Name() const;
    // The records as getFuncsArray returns them (the editor writes CmdID into them).
    host::FuncItem* Functions(int& count) const { return getFuncsArray_(&count); }
    void Notify(HWND from, UINT_PTR id, UINT code) const;
    void Notify(host::Notification& notification) const { beNotified_(&notification); }
    LRESULT MessageProc(UINT message, WPARAM wParam, LPARAM lParam) const {
        return messageProc_(message, wParam, lParam);
    }

private:
    HMODULE module_ = nullptr;
    BOOL (*isUnicode_)() = nullptr;
    void (*setInfo_)(host::NppData) = nullptr;
    const wchar_t* (*getName_)() = nullptr;
    host::FuncItem* (*getFuncsArray_)(int*) = nullptr;
    void (*beNotified_)(host::Notification*) = nullptr;
    LRESULT (*messageProc_)(UINT, WPARAM, LPARAM) = nullptr;
};

}  // namespace sim
