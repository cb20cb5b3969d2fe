// A native heap that knows every block it handed out, so that a test can say
// "freed exactly once" instead of hoping it. A double or foreign free fails the
// running test.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

#include "platform/NativeHeap.h"

namespace fakes {

class CountingHeap : public platform::NativeHeap {
public:
    CountingHeap() = default;
    // Blocks still live belong to the test's assertions, not to the leak checker.
    ~CountingHeap() override;
    CountingHeap(const CountingHeap&) = delete;
    CountingHeap& operator=(const CountingHeap&) = delete;

    void* Allocate(std::size_t bytes) override;
    void Free(void* block) noexcept override;

    std::size_t LiveBlocks() const;
    std::size_t Allocations() const;
    std::size_t Frees() const;
    // Sizes of the blocks freed so far, in order of freeing.
    std::vector<std::size_t> FreedSizes() const;
    bool IsLive(const void* block) const;
    std::size_t SizeOf(const void* block) const;

    // Makes the next Allocate throw std::bad_alloc (once).
    void FailNextAllocation() { failNext_ = true; }

private:
    mutable std::mutex mutex_;
    std::map<const void*, std::size_t> live_;
    std::vector<std::size_t> freedSizes_;
    std::size_t allocations_ = 0;
    bool failNext_ = false;
};

}  // namespace fakes
