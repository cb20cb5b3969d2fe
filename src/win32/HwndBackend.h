// The toolkit's Windows back end: real windows and common controls in the
// user-interface font. Nothing is created before the first window is asked
// for, on the UI thread.
#pragma once

#include <memory>

#include "toolkit/Backend.h"
#include "win32/UiDispatcherWindow.h"
#include "win32/UiFont.h"

namespace win32 {

class HwndBackend : public toolkit::Backend {
public:
    explicit HwndBackend(UiDispatcherWindow& dispatcher) : dispatcher_(dispatcher) {}

    std::unique_ptr<toolkit::FormPeer> CreateFormPeer(toolkit::Form& form) override;
    std::unique_ptr<toolkit::GridPeer> CreateGridPeer(toolkit::DataGrid& grid, toolkit::ControlPeer& parent) override;
    std::unique_ptr<toolkit::ControlPeer> CreateControlPeer(toolkit::Control& control,
                                                            toolkit::ControlPeer& parent) override;
    toolkit::SizeF FontAverageCharSize() override { return Font().AverageCharSize(); }
    toolkit::Size MeasureText(std::u16string_view text) override { return Font().Measure(text); }
    // A line of the font inside the text box's sunken border.
    int TextBoxHeight() override { return Font().Height() + 7; }

private:
    const UiFont& Font();

    UiDispatcherWindow& dispatcher_;
    std::unique_ptr<UiFont> font_;
};

}  // namespace win32
