#include "framework/MenuTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "framework/EditorGateway.h"
#include "framework/FailureReport.h"
#include "host/NppMessages.h"
#include "platform/NativeHeap.h"

namespace framework {
namespace {

// The editor calls a plain function without arguments, so each entry gets a
// trampoline of its own that forwards to the table. They live as long as the
// process, so the editor may call them at any time.
template <std::size_t Index>
void Trampoline() {
    MenuTable::Instance().Invoke(Index);
}

template <std::size_t... Indices>
constexpr auto MakeTrampolines(std::index_sequence<Indices...>) {
    return std::array<host::PluginCommand, sizeof...(Indices)>{&Trampoline<Indices>...};
}

constexpr auto kTrampolines = MakeTrampolines(std::make_index_sequence<32>{});

}  // namespace

MenuTable& MenuTable::Instance() {
    static MenuTable table;
    return table;
}

std::int32_t MenuTable::AddCommand(const std::u16string& label, Command command, host::ShortcutKey shortcut,
                                   bool initialCheck) {
    const std::size_t i = entries_.size();
    if (command && i >= kTrampolines.size()) throw std::length_error("too many menu commands");
    platform::NativeHeap& heap = platform::Heap();

    // Allocate before changing anything, so a failure leaves the table as it was.
    auto* grown = static_cast<host::FuncItem*>(heap.Allocate((i + 1) * sizeof(host::FuncItem)));
    host::ShortcutKey* shortcutBlock = nullptr;
    if (shortcut.Key != 0) {
        try {
            shortcutBlock = static_cast<host::ShortcutKey*>(heap.Allocate(sizeof(host::ShortcutKey)));
        } catch (...) {
            heap.Free(grown);
            throw;
        }
        *shortcutBlock = shortcut;
        shortcutBlocks_.push_back(shortcutBlock);
    }
    const bool hasCommand = static_cast<bool>(command);
    entries_.push_back(Entry{label, std::move(command), static_cast<std::int32_t>(i), initialCheck, shortcut});

    if (native_ != nullptr) {
        std::memcpy(grown, native_, i * sizeof(host::FuncItem));
        heap.Free(native_);
    }
    host::FuncItem& record = grown[i];
    // The name field holds 63 characters and the NUL; a longer label is cut.
    const std::size_t length = std::min(label.size(), host::kMenuItemNameLength - 1);
    std::memcpy(record.ItemName, label.data(), length * sizeof(char16_t));
    record.ItemName[length] = u'\0';
    record.PFunc = hasCommand ? kTrampolines[i] : nullptr;
    record.CmdID = static_cast<std::int32_t>(i);
    record.Init2Check = initialCheck ? 1 : 0;
    record.PShKey = shortcutBlock;
    native_ = grown;
    return Count();
}

void MenuTable::RefreshCommandIds() {
    if (native_ == nullptr) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].CmdID = native_[i].CmdID;
}

host::LResult MenuTable::SetEntryCheck(std::int32_t index, bool check) {
    if (index < 0 || index >= Count()) throw std::out_of_range("menu entry index out of range");
    const auto commandId = static_cast<host::WParam>(static_cast<std::uint32_t>(entries_[index].CmdID));
    return EditorGateway::SendToEditor(host::NPPM_SETMENUITEMCHECK, commandId, check ? 1 : 0);
}

void MenuTable::FreeNativeTable() noexcept {
    if (freed_) return;
    platform::NativeHeap& heap = platform::Heap();
    for (host::ShortcutKey* block : shortcutBlocks_) heap.Free(block);
    shortcutBlocks_.clear();
    if (native_ != nullptr) heap.Free(native_);
    native_ = nullptr;
    freed_ = true;
}

void MenuTable::Forget() noexcept {
    entries_.clear();
    shortcutBlocks_.clear();
    native_ = nullptr;
    freed_ = false;
}

void MenuTable::Invoke(std::size_t index) noexcept {
    Guarded(&ReportFailure, [&] {
        if (index < entries_.size() && entries_[index].PFunc) entries_[index].PFunc();
    });
}

}  // namespace framework
