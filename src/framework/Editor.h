// Each editor and editing-component message the plug-in uses, as one named
// function on top of EditorGateway. No other code spells a message number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/NppRecords.h"

namespace framework::editor {

// The editing component that shows the current document (main or second view).
host::Hwnd CurrentScintilla();

// Has the editor create a new empty document in its current view.
void NewDocument();
// Asks the editor to open a file as a document; true when it answered non-zero.
bool OpenDocument(const std::u16string& path);

std::u16string PluginsConfigDir();
std::u16string PluginHomePath();

void AddModelessDialog(host::Hwnd dialog);
void RemoveModelessDialog(host::Hwnd dialog);
void RegisterDockingDialog(const host::TbData* record);
void ShowDockingDialog(host::Hwnd dialog);
void HideDockingDialog(host::Hwnd dialog);

// Editing component messages.
std::uint32_t CodePage(host::Hwnd scintilla);
void AddText(host::Hwnd scintilla, std::string_view bytes);  // bytes must be followed by a zero byte
void GrabFocus(host::Hwnd scintilla);

}  // namespace framework::editor
