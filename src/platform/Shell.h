// Starting a document or an address with the system shell's default action.
#pragma once

#include <string>

#include "base/Failure.h"
#include "platform/Service.h"

namespace platform {

CORVANE_FAILURE_KIND(ShellError, base::Failure);

class Shell {
public:
    virtual ~Shell() = default;
    // Returns without waiting for what was started; throws ShellError when the shell refuses.
    virtual void Open(const std::u16string& target) = 0;
};

inline Shell& SystemShell() { return Service<Shell>::Get(); }

}  // namespace platform
