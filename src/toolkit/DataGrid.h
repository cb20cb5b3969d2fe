// The key grid control: a GridModel shown as a read-only table with a
// column header bar. Users never add, delete or edit rows; there are no row
// headers. The header bar is a child control of its own, as it is a child
// window of the native view.
#pragma once

#include "toolkit/Control.h"
#include "toolkit/GridModel.h"

namespace toolkit {

class DataGrid : public Control {
public:
    DataGrid();

    GridModel& Model() { return model_; }
    const GridModel& Model() const { return model_; }
    Control& HeaderBar() { return header_; }

    bool Selectable() const override { return true; }
    void Scale(SizeF factor) override;

protected:
    // The native view places its header bar itself.
    void OnLayout() override {}
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;

private:
    GridModel model_;
    Control header_{ControlKind::GridHeader};
};

}  // namespace toolkit
