// One window message as a form's window procedure sees it.
#pragma once

#include <cstdint>

#include "host/NppRecords.h"

namespace toolkit {

struct Message {
    host::Hwnd HWnd = nullptr;
    std::uint32_t Msg = 0;
    host::WParam WParam = 0;
    host::LParam LParam = 0;
    host::LResult Result = 0;
};

}  // namespace toolkit
