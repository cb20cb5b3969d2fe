// One window message as a form's window procedure sees it.
#pragma once

#include <cstdint>

#include "platform/NativeHandles.h"

namespace toolkit {

struct Message {
    platform::Hwnd HWnd = nullptr;
    std::uint32_t Msg = 0;
    platform::WParam WParam = 0;
    platform::LParam LParam = 0;
    platform::LResult Result = 0;
};

}  // namespace toolkit
