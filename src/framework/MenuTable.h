// The plug-in's menu command table: the entries as the plug-in sees them, and
// the native FuncItem array (with its shortcut blocks) that the editor reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/NppRecords.h"

namespace framework {

class MenuTable {
public:
    using Command = std::function<void()>;

    struct Entry {
        std::u16string ItemName;
        Command PFunc;  // empty for a separator
        std::int32_t CmdID = 0;
        bool Init2Check = false;
        host::ShortcutKey Shortcut;  // Key 0: no shortcut
    };

    // The one table of the process, created empty on first use.
    static MenuTable& Instance();

    MenuTable() = default;
    MenuTable(const MenuTable&) = delete;
    MenuTable& operator=(const MenuTable&) = delete;

    // Appends an entry and rewrites the native array one record longer; the
    // new number of entries.
    std::int32_t AddCommand(const std::u16string& label, Command command, host::ShortcutKey shortcut,
                            bool initialCheck);

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(entries_.size()); }
    // The native array's current address, or null while the table is empty.
    host::FuncItem* NativeArray() const noexcept { return native_; }
    const std::vector<Entry>& Entries() const noexcept { return entries_; }

    // Copies the command ids that the editor wrote into the native records.
    void RefreshCommandIds();
    // Sets or clears the check mark of entry index through the editor; throws
    // std::out_of_range (sending nothing) for an index not below the count.
    host::LResult SetEntryCheck(std::int32_t index, bool check);
    // Frees the shortcut blocks, in order of allocation, then the array; once.
    void FreeNativeTable() noexcept;
    // Empties the table as it was before its first entry, freeing no native
    // block: their heap may be gone with the editor session that made them.
    void Forget() noexcept;

    // Runs entry index's command as the editor's callback does. Nothing thrown
    // passes out: a failure is reported to the user.
    void Invoke(std::size_t index) noexcept;

private:
    std::vector<Entry> entries_;
    std::vector<host::ShortcutKey*> shortcutBlocks_;
    host::FuncItem* native_ = nullptr;
    bool freed_ = false;
};

}  // namespace framework
