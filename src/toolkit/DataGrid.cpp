#include "toolkit/DataGrid.h"

namespace toolkit {

DataGrid::DataGrid() : Control(ControlKind::DataGrid) {
    header_.SetTabStop(false);
    Add(header_);
    model_.SetObserver([this](GridChange change) {
        if (Peer() != nullptr) static_cast<GridPeer*>(Peer())->ModelChanged(change);
    });
}

void DataGrid::Scale(SizeF factor) {
    model_.ScaleColumnWidths(factor.Width);
    Control::Scale(factor);
}

std::unique_ptr<ControlPeer> DataGrid::CreatePeer(Backend& backend, ControlPeer* parent) {
    return backend.CreateGridPeer(*this, *parent);
}

}  // namespace toolkit
