// Memory handed to the editor: the system's local heap on Windows.
#pragma once

#include <cstddef>

#include "platform/Service.h"

namespace platform {

class NativeHeap {
public:
    virtual ~NativeHeap() = default;
    // A fixed, zero-filled block; throws std::bad_alloc when none can be had.
    virtual void* Allocate(std::size_t bytes) = 0;
    virtual void Free(void* block) noexcept = 0;
};

inline NativeHeap& Heap() { return Service<NativeHeap>::Get(); }

}  // namespace platform
