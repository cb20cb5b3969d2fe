#include "toolkit/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace toolkit {

unsigned WorkerThreads() noexcept { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

void ForEachPart(std::size_t parts, unsigned threads, const std::function<void(std::size_t part)>& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto takeParts = [&] {
        for (;;) {
            const std::size_t part = next.fetch_add(1, std::memory_order_relaxed);
            if (part >= parts || failed.load(std::memory_order_relaxed)) return;
            try {
                work(part);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, parts);
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(takeParts);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones there take the rest
        }
    }
    takeParts();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace toolkit
