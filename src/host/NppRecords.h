// The editor's published records, laid out byte for byte as 64-bit Notepad++
// reads and writes them. Written from their documented layouts; every offset is
// pinned below so that a change that moves a field fails the build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/NativeHandles.h"

namespace host {

// The records speak of windows in the platform's neutral handle types.
using platform::Hicon;
using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

// The editor's main window and its two editing components, as setInfo hands them over.
struct NppData {
    Hwnd NppHandle = nullptr;
    Hwnd ScintillaMainHandle = nullptr;
    Hwnd ScintillaSecondHandle = nullptr;
};

struct ShortcutKey {
    std::uint8_t IsCtrl = 0;
    std::uint8_t IsAlt = 0;
    std::uint8_t IsShift = 0;
    std::uint8_t Key = 0;  // virtual-key code; 0: no shortcut
};

using PluginCommand = void (*)();

inline constexpr std::size_t kMenuItemNameLength = 64;  // 63 characters and the NUL

struct FuncItem {
    char16_t ItemName[kMenuItemNameLength];
    PluginCommand PFunc;
    std::int32_t CmdID;
    std::int32_t Init2Check;  // the editor reads the first byte as a bool
    ShortcutKey* PShKey;
};

struct FloatRect {
    std::int32_t left, top, right, bottom;
};

// tTbData: a dockable dialog's registration record.
struct TbData {
    Hwnd hClient;
    const char16_t* pszName;
    std::int32_t dlgID;
    std::uint32_t uMask;
    Hicon hIconTab;
    const char16_t* pszAddInfo;
    FloatRect rcFloat;
    std::int32_t iPrevCont;
    const char16_t* pszModuleName;
};

// The header of every notification, laid out like the Windows NMHDR.
struct NotifyHeader {
    Hwnd hwndFrom;
    std::uint64_t idFrom;
    std::uint32_t code;
};

inline constexpr std::size_t kNotificationSize = 160;

// SCNotification: only its header is read by the plug-in; the rest is carried whole.
struct Notification {
    NotifyHeader nmhdr;
    std::byte rest[kNotificationSize - sizeof(NotifyHeader)];
};

static_assert(sizeof(void*) == 8, "the editor's records are laid out for 64-bit Windows");

static_assert(sizeof(NppData) == 24);
static_assert(offsetof(NppData, NppHandle) == 0);
static_assert(offsetof(NppData, ScintillaMainHandle) == 8);
static_assert(offsetof(NppData, ScintillaSecondHandle) == 16);

static_assert(sizeof(ShortcutKey) == 4);
static_assert(offsetof(ShortcutKey, IsCtrl) == 0);
static_assert(offsetof(ShortcutKey, IsAlt) == 1);
static_assert(offsetof(ShortcutKey, IsShift) == 2);
static_assert(offsetof(ShortcutKey, Key) == 3);

static_assert(sizeof(FuncItem) == 152);
static_assert(offsetof(FuncItem, ItemName) == 0);
static_assert(offsetof(FuncItem, PFunc) == 128);
static_assert(offsetof(FuncItem, CmdID) == 136);
static_assert(offsetof(FuncItem, Init2Check) == 140);
static_assert(offsetof(FuncItem, PShKey) == 144);

static_assert(sizeof(TbData) == 72);
static_assert(offsetof(TbData, hClient) == 0);
static_assert(offsetof(TbData, pszName) == 8);
static_assert(offsetof(TbData, dlgID) == 16);
static_assert(offsetof(TbData, uMask) == 20);
static_assert(offsetof(TbData, hIconTab) == 24);
static_assert(offsetof(TbData, pszAddInfo) == 32);
static_assert(offsetof(TbData, rcFloat) == 40);
static_assert(offsetof(TbData, iPrevCont) == 56);
static_assert(offsetof(TbData, pszModuleName) == 64);

static_assert(sizeof(NotifyHeader) == 24);
static_assert(offsetof(NotifyHeader, hwndFrom) == 0);
static_assert(offsetof(NotifyHeader, idFrom) == 8);
static_assert(offsetof(NotifyHeader, code) == 16);

static_assert(sizeof(Notification) == kNotificationSize);

}  // namespace host
