#include "toolkit/FireAndForget.h"

#include <atomic>

#include "base/Failure.h"
#include "base/Utf.h"
#include "platform/Dialogs.h"

namespace toolkit {
namespace {

void ShowFailure(const std::exception_ptr& failure) noexcept {
    try {
        if (!platform::Service<platform::Dialogs>::Installed()) return;
        std::u16string caption = u"Error";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            caption = base::Utf8ToUtf16(base::KindNameOf(error));
        } catch (...) {
        }
        platform::MessageBoxes().ShowMessage(base::Utf8ToUtf16(base::FullText(failure)), caption,
                                             platform::MessageIcon::Error, platform::MessageOwner::None);
    } catch (...) {
        // Nothing more can be done from a coroutine's last step.
    }
}

std::atomic<HandlerFailureReporter> reporter{&ShowFailure};

}  // namespace

HandlerFailureReporter SetHandlerFailureReporter(HandlerFailureReporter replacement) noexcept {
    return reporter.exchange(replacement != nullptr ? replacement : &ShowFailure);
}

void FireAndForget::promise_type::unhandled_exception() noexcept { reporter.load()(std::current_exception()); }

}  // namespace toolkit
