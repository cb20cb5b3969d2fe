// Message and notification numbers of the editor, its editing component and the
// few Windows values that portable code must compare against.
#pragma once

#include <cstdint>

#include "platform/NativeHandles.h"

namespace host {

// Editor messages, sent to the editor's main window.
inline constexpr std::uint32_t NPPMSG = 0x0400 + 1000;  // WM_USER + 1000
inline constexpr std::uint32_t NPPM_GETCURRENTSCINTILLA = NPPMSG + 4;
inline constexpr std::uint32_t NPPM_MODELESSDIALOG = NPPMSG + 12;
inline constexpr std::uint32_t NPPM_DMMSHOW = NPPMSG + 30;
inline constexpr std::uint32_t NPPM_DMMHIDE = NPPMSG + 31;
inline constexpr std::uint32_t NPPM_DMMREGASDCKDLG = NPPMSG + 33;
inline constexpr std::uint32_t NPPM_SETMENUITEMCHECK = NPPMSG + 40;
inline constexpr std::uint32_t NPPM_GETPLUGINSCONFIGDIR = NPPMSG + 46;
inline constexpr std::uint32_t NPPM_MENUCOMMAND = NPPMSG + 48;
inline constexpr std::uint32_t NPPM_DOOPEN = NPPMSG + 77;
inline constexpr std::uint32_t NPPM_GETPLUGINHOMEPATH = NPPMSG + 97;
inline constexpr std::uint32_t NPPM_ISDARKMODEENABLED = NPPMSG + 107;

static_assert(NPPM_GETCURRENTSCINTILLA == 2028);
static_assert(NPPM_MODELESSDIALOG == 2036);
static_assert(NPPM_DMMSHOW == 2054);
static_assert(NPPM_DMMHIDE == 2055);
static_assert(NPPM_DMMREGASDCKDLG == 2057);
static_assert(NPPM_SETMENUITEMCHECK == 2064);
static_assert(NPPM_GETPLUGINSCONFIGDIR == 2070);
static_assert(NPPM_MENUCOMMAND == 2072);
static_assert(NPPM_DOOPEN == 2101);
static_assert(NPPM_GETPLUGINHOMEPATH == 2121);
static_assert(NPPM_ISDARKMODEENABLED == 2131);

inline constexpr std::uintptr_t MODELESSDIALOGADD = 0;
inline constexpr std::uintptr_t MODELESSDIALOGREMOVE = 1;

inline constexpr std::intptr_t IDM_FILE_NEW = 41001;

// Editor notifications, delivered through beNotified.
inline constexpr std::uint32_t NPPN_READY = 1001;
inline constexpr std::uint32_t NPPN_TBMODIFICATION = 1002;
inline constexpr std::uint32_t NPPN_SHUTDOWN = 1009;
inline constexpr std::uint32_t NPPN_DARKMODECHANGED = 1027;

// Docking notifications, sent to a dockable dialog as WM_NOTIFY; the container
// number rides in the high 16 bits of the code.
inline constexpr std::uint32_t DMN_CLOSE = 1051;
inline constexpr std::uint32_t DMN_DOCK = 1052;
inline constexpr std::uint32_t DMN_FLOAT = 1053;

// Docking mask bits of TbData::uMask.
inline constexpr std::uint32_t DWS_ICONTAB = 0x00000001;
inline constexpr std::uint32_t DWS_ICONBAR = 0x00000002;
inline constexpr std::uint32_t DWS_ADDINFO = 0x00000004;
inline constexpr std::uint32_t DWS_DF_CONT_RIGHT = 0x10000000;

// Editing component (Scintilla) messages.
inline constexpr std::uint32_t SCI_ADDTEXT = 2001;
inline constexpr std::uint32_t SCI_SETCODEPAGE = 2037;
inline constexpr std::uint32_t SCI_GETCODEPAGE = 2137;
inline constexpr std::uint32_t SCI_GRABFOCUS = 2400;

// Windows values that portable code compares against (the Windows headers
// define them as macros, hence the different spelling here).
using platform::kGwlExStyle;
using platform::kWmNotify;
using platform::kWsExControlParent;
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

}  // namespace host
