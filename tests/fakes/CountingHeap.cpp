#include "fakes/CountingHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace fakes {

CountingHeap::~CountingHeap() {
    for (const auto& [block, size] : live_) std::free(const_cast<void*>(block));
}

void* CountingHeap::Allocate(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (failNext_) {
        failNext_ = false;
        throw std::bad_alloc();
    }
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (block == nullptr) throw std::bad_alloc();
    live_[block] = bytes;
    ++allocations_;
    return block;
}

void CountingHeap::Free(void* block) noexcept {
    std::lock_guard lock(mutex_);
    const auto found = live_.find(block);
    if (found == live_.end()) {
        ADD_FAILURE() << "freed a block that is not live (double or foreign free): " << block;
        return;
    }
    freedSizes_.push_back(found->second);
    live_.erase(found);
    std::free(block);
}

std::size_t CountingHeap::LiveBlocks() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}
std::size_t CountingHeap::Allocations() const {
    std::lock_guard lock(mutex_);
    return allocations_;
}
std::size_t CountingHeap::Frees() const {
    std::lock_guard lock(mutex_);
    return freedSizes_.size();
}
std::vector<std::size_t> CountingHeap::FreedSizes() const {
    std::lock_guard lock(mutex_);
    return freedSizes_;
}
bool CountingHeap::IsLive(const void* block) const {
    std::lock_guard lock(mutex_);
    return live_.contains(block);
}
std::size_t CountingHeap::SizeOf(const void* block) const {
    std::lock_guard lock(mutex_);
    const auto found = live_.find(block);
    return found == live_.end() ? 0 : found->second;
}

}  // namespace fakes
