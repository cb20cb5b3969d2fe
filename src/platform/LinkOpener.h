// Opening a document or an address with the system shell's default action.
#pragma once

#include <string>

#include "base/Failure.h"
#include "platform/Service.h"

namespace platform {

// Named after the system shell that refuses; the name is part of the text shown.
CORVANE_FAILURE_KIND(ShellError, base::Failure);

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Returns without waiting for what was started; throws ShellError when the shell refuses.
    virtual void Open(const std::u16string& target) = 0;
};

inline LinkOpener& Links() { return Service<LinkOpener>::Get(); }

}  // namespace platform
