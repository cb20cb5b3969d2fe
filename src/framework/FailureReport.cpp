#include "framework/FailureReport.h"

#include "base/Failure.h"
#include "base/Utf.h"
#include "platform/Dialogs.h"

namespace framework {

void ReportFailure(const std::exception_ptr& failure) noexcept {
    try {
        if (!platform::Service<platform::Dialogs>::Installed()) return;
        platform::MessageBoxes().ShowMessage(base::Utf8ToUtf16(base::FullText(failure)), u"Corvane",
                                             platform::MessageIcon::Error, platform::MessageOwner::None);
    } catch (...) {
        // Nothing more can be done without risking the editor.
    }
}

}  // namespace framework
