#include "shell/Commands.h"

#include "settings/IniFile.h"

namespace shell {

// The file is written when missing; the editor is asked to open it either way.
void OpenSettingsFileCommand() { settings::IniFile().OpenInEditor(); }

}  // namespace shell
