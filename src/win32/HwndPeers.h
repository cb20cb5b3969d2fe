// The HWND peers of the toolkit's controls, one maker per kind.
#pragma once

#include <windows.h>

#include <memory>

#include "toolkit/Backend.h"
#include "toolkit/Control.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Form.h"

namespace win32 {

class UiFont;

class UiDispatcherWindow;

// A form keeps the dispatcher's window on its thread while it lives.
std::unique_ptr<toolkit::FormPeer> CreateFormWindow(toolkit::Form& form, const UiFont& font,
                                                    UiDispatcherWindow& dispatcher);
// Table layout panels and group boxes.
std::unique_ptr<toolkit::ControlPeer> CreateContainerWindow(toolkit::Control& control, HWND parent, const UiFont& font);
std::unique_ptr<toolkit::ControlPeer> CreateButtonWindow(toolkit::Control& control, HWND parent, const UiFont& font);
std::unique_ptr<toolkit::ControlPeer> CreateTextBoxWindow(toolkit::Control& control, HWND parent, const UiFont& font);
std::unique_ptr<toolkit::ControlPeer> CreateLabelWindow(toolkit::Control& control, HWND parent, const UiFont& font);
std::unique_ptr<toolkit::ControlPeer> CreateLinkWindow(toolkit::Control& control, HWND parent, const UiFont& font);
std::unique_ptr<toolkit::GridPeer> CreateGridWindow(toolkit::DataGrid& grid, HWND parent, const UiFont& font);
// The header bar that a grid's list view holds.
std::unique_ptr<toolkit::ControlPeer> AdoptGridHeader(toolkit::Control& header, HWND grid);

}  // namespace win32
