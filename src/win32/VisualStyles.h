// Common controls version 6 (themes, sort arrows in headers) for the
// toolkit's windows, whatever the host process asked for: the manifest in
// this module's resource 2, active while a scope lives.
#pragma once

#include <windows.h>

namespace win32 {

// The module (DLL or program) that holds this code.
HMODULE ThisModule();

class VisualStylesScope {
public:
    VisualStylesScope();
    ~VisualStylesScope();
    VisualStylesScope(const VisualStylesScope&) = delete;
    VisualStylesScope& operator=(const VisualStylesScope&) = delete;

private:
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};

}  // namespace win32
