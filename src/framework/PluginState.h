// The process-wide plug-in interface state: the editor's handles as setInfo
// stored them, the native copy of the display name handed to the editor, and
// the file name of the plug-in's own library.
#pragma once

#include <string>

#include "host/NppRecords.h"

namespace framework {

// Zero until setInfo; copied whole, never changed afterwards.
const host::NppData& StoredNppData() noexcept;
void StoreNppData(const host::NppData& data) noexcept;

// The local-heap block holding the display name in UTF-16 with a NUL, or null.
const char16_t* NativeName() noexcept;
// Frees the block held, if any, then keeps the given one (or none).
void SetNativeName(char16_t* block) noexcept;

// The file name of the plug-in's library as it was loaded ("Corvane.dll", or
// whatever the user renamed it to), which the editor matches a docked panel's
// module name against to restore it at start-up. Stored by the DLL; empty
// until then.
const std::u16string& ModuleFileName() noexcept;
void SetModuleFileName(std::u16string name) noexcept;

// Puts all of the above, and the menu table, back as the editor's first call
// finds them, freeing no block: their heap may be gone with the session that
// made them. Lets one test program play an editor session per test.
void ForgetPluginState() noexcept;

// A local-heap copy of text and its NUL terminator.
char16_t* NewNativeString(const std::u16string& text);

}  // namespace framework
