#include "shell/Commands.h"

namespace shell {

void OpenSettingsFileCommand() {}

}  // namespace shell
