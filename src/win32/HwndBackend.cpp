#include "win32/HwndBackend.h"

#include <stdexcept>

#include "win32/HwndPeers.h"

namespace win32 {
namespace {

HWND HandleOf(const toolkit::ControlPeer& peer) { return static_cast<HWND>(peer.Handle()); }

}  // namespace

const UiFont& HwndBackend::Font() {
    if (font_ == nullptr) font_ = std::make_unique<UiFont>();
    return *font_;
}

std::unique_ptr<toolkit::FormPeer> HwndBackend::CreateFormPeer(toolkit::Form& form) {
    return CreateFormWindow(form, Font(), dispatcher_);
}

std::unique_ptr<toolkit::GridPeer> HwndBackend::CreateGridPeer(toolkit::DataGrid& grid, toolkit::ControlPeer& parent) {
    return CreateGridWindow(grid, HandleOf(parent), Font());
}

std::unique_ptr<toolkit::ControlPeer> HwndBackend::CreateControlPeer(toolkit::Control& control,
                                                                     toolkit::ControlPeer& parent) {
    const HWND parentWindow = HandleOf(parent);
    switch (control.Kind()) {
        case toolkit::ControlKind::TableLayoutPanel:
        case toolkit::ControlKind::GroupBox:
            return CreateContainerWindow(control, parentWindow, Font());
        case toolkit::ControlKind::Button:
            return CreateButtonWindow(control, parentWindow, Font());
        case toolkit::ControlKind::TextBox:
            return CreateTextBoxWindow(control, parentWindow, Font());
        case toolkit::ControlKind::Label:
            return CreateLabelWindow(control, parentWindow, Font());
        case toolkit::ControlKind::LinkLabel:
            return CreateLinkWindow(control, parentWindow, Font());
        case toolkit::ControlKind::GridHeader:
            return AdoptGridHeader(control, parentWindow);
        case toolkit::ControlKind::Form:
        case toolkit::ControlKind::DataGrid:
            break;
    }
    throw std::logic_error("no window for this kind of control");
}

}  // namespace win32
