// What a toolkit model needs from the windowing system: a peer per control
// that mirrors the model's state into a native window and reports back what
// the user and other windows did to it. The HWND back end lives in src/win32;
// the headless one (src/toolkit/headless) serves native tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/NativeHandles.h"
#include "platform/Service.h"
#include "toolkit/Geometry.h"

namespace toolkit {

class Control;
class DataGrid;
class Form;
struct Message;

// Destroying a peer destroys its native window.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;

    virtual platform::Hwnd Handle() const = 0;
    // Relative to the parent's client area; for a form, its location and client size.
    virtual void SetBounds(const Rect& bounds) = 0;
    virtual void SetText(const std::u16string& text) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void Focus() = 0;
    virtual bool HasFocus() const = 0;
    virtual std::uint32_t ExtendedStyle() const = 0;
    virtual void SetExtendedStyle(std::uint32_t style) = 0;
};

class FormPeer : public ControlPeer {
public:
    // The toolkit's own handling of a message that the form's WndProc passes on.
    virtual void DefaultWndProc(Message& message) = 0;
    // Shows the form owned by the window that is active now, which stays
    // disabled until the form is closed and is then active again; returns
    // once the form has been closed and hidden.
    virtual void ShowModal() = 0;
    // Ends a modal show; hides a modeless form.
    virtual void Close() = 0;
};

enum class GridChange {
    Columns,    // columns added or changed
    Rows,       // rows cleared or reordered
    Appended,   // one row added at the end
    Selection,  // selected cells or current cell
    Sort,       // sorted column or direction
};

class GridPeer : public ControlPeer {
public:
    virtual void ModelChanged(GridChange change) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual std::unique_ptr<FormPeer> CreateFormPeer(Form& form) = 0;
    virtual std::unique_ptr<GridPeer> CreateGridPeer(DataGrid& grid, ControlPeer& parent) = 0;
    // Every other kind of control.
    virtual std::unique_ptr<ControlPeer> CreateControlPeer(Control& control, ControlPeer& parent) = 0;

    // The user-interface font's average character width and height, the
    // measure that scaling by font compares with a form's design dimensions.
    virtual SizeF FontAverageCharSize() = 0;
    // The text's extent in the user-interface font: an auto-sized label's size.
    virtual Size MeasureText(std::u16string_view text) = 0;
    // The height of a single-line text box in that font.
    virtual int TextBoxHeight() = 0;
};

inline Backend& CurrentBackend() { return platform::Service<Backend>::Get(); }

}  // namespace toolkit
