// Native window handles, message parameters and the few window values that
// portable code passes along or compares against. They are opaque or plain
// integers here: only src/win32/ knows what they are, and the toolkit, the
// framework and the editor's records all speak of windows through these.
#pragma once

#include <cstdint>

namespace platform {

using Hwnd = void*;
using Hicon = void*;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// The Windows headers define these as macros, hence the different spelling.
inline constexpr std::uint32_t kWmNotify = 0x004E;
inline constexpr int kGwlExStyle = -20;
inline constexpr std::uint32_t kWsExControlParent = 0x00010000;

}  // namespace platform
