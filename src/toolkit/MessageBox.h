// The toolkit's modal message box: OK button, no icon, owned by the window
// that is active when it opens.
#pragma once

#include <string>

namespace toolkit {

// Returns when the user has closed the box.
void ShowMessageBox(const std::u16string& text, const std::u16string& caption);

}  // namespace toolkit
