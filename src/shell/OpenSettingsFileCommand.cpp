#include "shell/Commands.h"
#include "shell/IniFile.h"

namespace shell {

// The file is written when missing; the editor is asked to open it either way.
void OpenSettingsFileCommand() { IniFile().OpenInEditor(); }

}  // namespace shell
