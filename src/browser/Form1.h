// The key browser panel: the server address box, "Connect", the key table
// and "Load", docked on the right of the editor. It reads the server
// address from its own settings object when it is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/DockingWindow.h"
#include "settings/IniFile.h"
#include "toolkit/Button.h"
#include "toolkit/DataGrid.h"
#include "toolkit/FireAndForget.h"
#include "toolkit/Label.h"
#include "toolkit/TableLayoutPanel.h"
#include "toolkit/TextBox.h"

namespace browser {

class Form1 : public framework::DockingWindow {
public:
    // Registers the panel with the editor (caption "Corvane", docked on the
    // right), lays it out, loads the settings into the address box and
    // disables "Load".
    Form1(std::int32_t dialogId, const std::u16string& moduleName, host::Hicon icon);
    ~Form1() override;

    using DockingWindow::Dispose;
    void Dispose(bool disposing) override;

    // The key table's columns.
    static constexpr std::size_t Key = 0;
    static constexpr std::size_t Expiry = 1;
    static constexpr std::size_t Size = 2;
    static constexpr std::size_t Obj = 3;

    toolkit::TableLayoutPanel tableLayoutPanel1;
    toolkit::DataGrid dataGridView1;
    toolkit::TableLayoutPanel tableLayoutPanel2;
    toolkit::Button BtnConnect;
    toolkit::TextBox TxtRedisServer;
    toolkit::Label label1;
    toolkit::Button BtnLoadKey;

private:
    void BuildLayout();
    // The key listing: clears the table, then fills it from the server in the
    // address box (KeyListing.cpp).
    toolkit::FireAndForget BtnConnect_Click();
    toolkit::FireAndForget BtnLoadKey_Click();

    // What the runs of the buttons share with the panel. Each run holds it, so
    // that a run that resumes after the panel has gone finds that out without
    // touching the panel.
    struct Runs {
        bool disposed = false;  // the panel is gone: runs touch neither it nor the editor
        // Numbers the presses of "Connect": only the newest run touches the panel.
        std::uint64_t newestConnect = 0;
    };
    // The panel goes only with the plug-in: the runs under way end at their
    // next resumption, and every piece of the client's work ends at once, so
    // that none of its threads outlives the plug-in's code.
    void EndRuns() noexcept;

    std::optional<settings::IniFile> iniFile;
    std::shared_ptr<Runs> runs_ = std::make_shared<Runs>();
};

}  // namespace browser
