#include "win32/LocalHeap.h"

#include <windows.h>

#include <new>

namespace win32 {

void* LocalHeap::Allocate(std::size_t bytes) {
    HLOCAL block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void LocalHeap::Free(void* block) noexcept { LocalFree(block); }

}  // namespace win32
