#include "shell/Commands.h"

namespace shell {

void AboutCommand() {}

}  // namespace shell
