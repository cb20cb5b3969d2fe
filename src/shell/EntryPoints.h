// The work behind the six exported functions, portable so that native tests
// drive it as the editor does. Each first makes sure the statics exist; nothing
// thrown passes out of any of them.
#pragma once

#include <cstdint>

#include "host/NppRecords.h"

namespace shell::entry {

std::int32_t IsUnicode() noexcept;
void SetInfo(host::NppData data) noexcept;
const char16_t* GetName() noexcept;
host::FuncItem* GetFuncsArray(std::int32_t* count) noexcept;
void BeNotified(const host::Notification* notification) noexcept;
host::LResult MessageProc(std::uint32_t message, host::WParam wParam, host::LParam lParam) noexcept;

}  // namespace shell::entry
