#include "support/panel/PanelWorld.h"

#include "framework/MenuTable.h"
#include "host/NppMessages.h"

namespace panel_test {
namespace {

void Nothing() {}

}  // namespace

PanelWorld::PanelWorld() { editor.AnswerText(host::NPPM_GETPLUGINSCONFIGDIR, folder.Text()); }

void PanelWorld::AddShowDialogToMenu() {
    static fakes::CountingHeap menuHeap;  // the menu table lives as long as the process
    if (framework::MenuTable::Instance().Count() == 0) {
        platform::ScopedService<platform::NativeHeap> forTheMenu(menuHeap);
        framework::MenuTable::Instance().AddCommand(u"Show dialog", Nothing, {}, false);
    }
}

}  // namespace panel_test
