#include "shell/AboutDialog.h"
#include "shell/Commands.h"

namespace shell {

// A new window on every use, so the version is read afresh. Shown with no
// owner given, it is owned by the active window (the editor), which takes no
// input until it closes; a failure goes to the menu command's guard.
void AboutCommand() {
    AboutDialog dialog;
    dialog.ShowDialog();
}

}  // namespace shell
