#include "framework/Editor.h"

#include "framework/EditorGateway.h"
#include "framework/PluginState.h"
#include "host/NppMessages.h"

namespace framework::editor {
namespace {

host::LParam Address(const void* p) { return reinterpret_cast<host::LParam>(p); }
host::LParam HandleParam(host::Hwnd window) { return reinterpret_cast<host::LParam>(window); }

}  // namespace

host::Hwnd CurrentScintilla() {
    std::int32_t view = 0;
    EditorGateway::SendToEditor(host::NPPM_GETCURRENTSCINTILLA, 0, Address(&view));
    const host::NppData& handles = StoredNppData();
    return view == 0 ? handles.ScintillaMainHandle : handles.ScintillaSecondHandle;
}

void NewDocument() { EditorGateway::SendToEditor(host::NPPM_MENUCOMMAND, 0, host::IDM_FILE_NEW); }

bool OpenDocument(const std::u16string& path) {
    const auto answer = EditorGateway::SendToEditor(host::NPPM_DOOPEN, 0, Address(path.c_str()));
    return static_cast<std::int32_t>(answer) != 0;
}

std::u16string PluginsConfigDir() { return EditorGateway::QueryText(host::NPPM_GETPLUGINSCONFIGDIR); }
std::u16string PluginHomePath() { return EditorGateway::QueryText(host::NPPM_GETPLUGINHOMEPATH); }

void AddModelessDialog(host::Hwnd dialog) {
    EditorGateway::SendToEditor(host::NPPM_MODELESSDIALOG, host::MODELESSDIALOGADD, HandleParam(dialog));
}
void RemoveModelessDialog(host::Hwnd dialog) {
    EditorGateway::SendToEditor(host::NPPM_MODELESSDIALOG, host::MODELESSDIALOGREMOVE, HandleParam(dialog));
}
void RegisterDockingDialog(const host::TbData* record) {
    EditorGateway::SendToEditor(host::NPPM_DMMREGASDCKDLG, 0, Address(record));
}
void ShowDockingDialog(host::Hwnd dialog) { EditorGateway::SendToEditor(host::NPPM_DMMSHOW, 0, HandleParam(dialog)); }
void HideDockingDialog(host::Hwnd dialog) { EditorGateway::SendToEditor(host::NPPM_DMMHIDE, 0, HandleParam(dialog)); }

std::uint32_t CodePage(host::Hwnd scintilla) {
    return static_cast<std::uint32_t>(EditorGateway::Send(scintilla, host::SCI_GETCODEPAGE, 0, 0));
}
void AddText(host::Hwnd scintilla, std::string_view bytes) {
    EditorGateway::Send(scintilla, host::SCI_ADDTEXT, bytes.size(), Address(bytes.data()));
}
void GrabFocus(host::Hwnd scintilla) { EditorGateway::Send(scintilla, host::SCI_GRABFOCUS, 0, 0); }

}  // namespace framework::editor
