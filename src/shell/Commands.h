// The menu commands that live outside Main.
#pragma once

namespace shell {

void AboutCommand();
void OpenSettingsFileCommand();

}  // namespace shell
