// The last line of defence at the editor's doorstep: a failure that reached a
// menu command or an entry point is shown to the user instead of passing into
// the editor.
#pragma once

#include <exception>

namespace framework {

// Shows the failure's full text in an error box captioned with the plug-in's
// name; never throws.
void ReportFailure(const std::exception_ptr& failure) noexcept;

}  // namespace framework
