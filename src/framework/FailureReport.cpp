#include "framework/FailureReport.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "base/Failure.h"
#include "base/Utf.h"
#include "platform/Dialogs.h"

namespace framework {
namespace {

std::atomic<bool> boxOpen{false};

// The texts shown so far, by hash: a collision only keeps one box back. The
// set is bounded so that a stream of distinct failures cannot grow it.
class ShownTexts {
public:
    // True the first time a text comes.
    bool FirstTime(const std::string& text) {
        const std::size_t hash = std::hash<std::string>{}(text);
        std::lock_guard lock(mutex_);
        if (shown_.contains(hash)) return false;
        if (shown_.size() < kRemembered) shown_.insert(hash);
        return true;
    }

private:
    static constexpr std::size_t kRemembered = 256;
    std::mutex mutex_;
    std::set<std::size_t> shown_;
};

ShownTexts& Shown() {
    static ShownTexts texts;
    return texts;
}

void Show(const std::exception_ptr& failure, bool once) noexcept {
    try {
        // A box is open: this failure came from its message loop.
        if (boxOpen || !platform::Service<platform::Dialogs>::Installed()) return;
        const std::string text = base::FullText(failure);
        if (!Shown().FirstTime(text) && once) return;
        if (boxOpen.exchange(true)) return;
        struct Closing {
            ~Closing() { boxOpen = false; }
        } closing;
        platform::MessageBoxes().ShowMessage(base::Utf8ToUtf16(text), u"Corvane", platform::MessageIcon::Error,
                                             platform::MessageOwner::None);
    } catch (...) {
        // Nothing more can be done without risking the editor.
    }
}

}  // namespace

void ReportFailure(const std::exception_ptr& failure) noexcept { Show(failure, false); }

void ReportFailureOnce(const std::exception_ptr& failure) noexcept { Show(failure, true); }

}  // namespace framework
