// The system's local heap, from which every block handed to the editor comes.
#pragma once

#include "platform/NativeHeap.h"

namespace win32 {

class LocalHeap : public platform::NativeHeap {
public:
    void* Allocate(std::size_t bytes) override;
    void Free(void* block) noexcept override;
};

}  // namespace win32
