#include "settings/IniFile.h"
#include "shell/Commands.h"

namespace shell {

// The file is written when missing; the editor is asked to open it either way.
void OpenSettingsFileCommand() { settings::IniFile().OpenInEditor(); }

}  // namespace shell
