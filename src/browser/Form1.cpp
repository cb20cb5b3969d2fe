#include "browser/Form1.h"

#include "browser/KeyOrdering.h"
#include "redis/ClientWork.h"

namespace browser {
namespace {

using toolkit::DockStyle;
using toolkit::SizeType;

framework::DockingOptions PanelDocking() { return {u"Corvane", std::nullopt, host::DWS_DF_CONT_RIGHT}; }

}  // namespace

Form1::Form1(std::int32_t dialogId, const std::u16string& moduleName, host::Hicon icon)
    : DockingWindow(dialogId, moduleName, icon, PanelDocking()) {
    try {
        BuildLayout();
        // Only now, and only when shown: a panel the editor docked hidden keeps
        // the toolkit's own keyboard handling for good.
        if (Visible()) AttachKeyHandlers();
        iniFile.emplace();
        iniFile->LoadFromFile(iniFile->FilePath());
        TxtRedisServer.SetText(iniFile->RedisDefaultServer());
        BtnLoadKey.SetEnabled(false);
    } catch (...) {
        // The editor has docked the panel already: take it off the screen and
        // the check mark off the menu before the window goes.
        try {
            HidePanel();
        } catch (...) {
        }
        throw;
    }
}

// A panel destroyed without its disposal ends its runs all the same.
Form1::~Form1() { EndRuns(); }

void Form1::Dispose(bool disposing) {
    EndRuns();
    DockingWindow::Dispose(disposing);
}

void Form1::EndRuns() noexcept {
    if (runs_->disposed) return;
    runs_->disposed = true;
    // Prompt: every stream is shut down and every wait woken, nothing is sent.
    redis::StopAllClientWork();
    KeyOrdering::StopAll();
}

// Positions and sizes come from the tables; the values below are those of
// the design font (8 x 20), and the form scales them to the actual one.
void Form1::BuildLayout() {
    tableLayoutPanel1.SuspendLayout();
    tableLayoutPanel2.SuspendLayout();
    SuspendLayout();

    tableLayoutPanel1.ColumnStyles() = {{SizeType::Percent, 100}};
    tableLayoutPanel1.Add(dataGridView1, 0, 1);
    tableLayoutPanel1.Add(tableLayoutPanel2, 0, 0);
    tableLayoutPanel1.Add(BtnLoadKey, 0, 2);
    tableLayoutPanel1.SetDock(DockStyle::Fill);
    tableLayoutPanel1.SetName(u"tableLayoutPanel1");
    tableLayoutPanel1.RowStyles() = {{SizeType::Absolute, 45}, {SizeType::Percent, 100}, {SizeType::Absolute, 40}};
    tableLayoutPanel1.SetTabIndex(2);

    dataGridView1.Model().AddColumns({
        {u"Key", u"Key", 100, toolkit::ColumnAutoSize::Fill},
        {u"Expiry", u"Expiration", 125},
        {u"Size", u"Size", 65, toolkit::ColumnAutoSize::AllCells},
        {u"Obj", u"Obj", 125, toolkit::ColumnAutoSize::None, 6, false},
    });
    dataGridView1.SetDock(DockStyle::Fill);
    dataGridView1.SetName(u"dataGridView1");
    dataGridView1.SetTabIndex(3);

    tableLayoutPanel2.ColumnStyles() = {{SizeType::AutoSize, 0}, {SizeType::Percent, 100}, {SizeType::Absolute, 100}};
    tableLayoutPanel2.Add(BtnConnect, 2, 0);
    tableLayoutPanel2.Add(TxtRedisServer, 1, 0);
    tableLayoutPanel2.Add(label1, 0, 0);
    tableLayoutPanel2.SetDock(DockStyle::Fill);
    tableLayoutPanel2.SetName(u"tableLayoutPanel2");
    tableLayoutPanel2.RowStyles() = {{SizeType::Absolute, 20}};
    tableLayoutPanel2.SetTabIndex(0);

    BtnConnect.SetDock(DockStyle::Fill);
    BtnConnect.SetName(u"BtnConnect");
    BtnConnect.SetTabIndex(1);
    BtnConnect.SetText(u"Connect");
    BtnConnect.Click.Add([this](toolkit::Control&, toolkit::EventArgs&) { BtnConnect_Click(); });

    TxtRedisServer.SetDock(DockStyle::Fill);
    TxtRedisServer.SetName(u"TxtRedisServer");
    TxtRedisServer.SetTabIndex(0);

    label1.SetAutoSize(true);
    label1.SetName(u"label1");
    label1.SetTabIndex(2);
    label1.SetText(u"Server Redis:");

    BtnLoadKey.SetDock(DockStyle::Fill);
    BtnLoadKey.SetName(u"BtnLoadKey");
    BtnLoadKey.SetTabIndex(2);
    BtnLoadKey.SetText(u"Load");
    BtnLoadKey.Click.Add([this](toolkit::Control&, toolkit::EventArgs&) { BtnLoadKey_Click(); });

    SetAutoScaleDimensions({8, 20});
    SetAutoScaleMode(toolkit::AutoScaleMode::Font);
    SetClientSize({914, 600});
    Add(tableLayoutPanel1);
    SetMargin({3, 4, 3, 4});
    SetName(u"Form1");
    SetText(u"Form1");

    tableLayoutPanel1.ResumeLayout(false);
    tableLayoutPanel2.ResumeLayout(false);
    tableLayoutPanel2.PerformLayout();
    ResumeLayout(false);
}

}  // namespace browser
