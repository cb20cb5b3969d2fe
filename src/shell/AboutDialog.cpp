#include "shell/AboutDialog.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "base/Utf.h"
#include "framework/Editor.h"
#include "framework/PathJoin.h"
#include "platform/FileSystem.h"
#include "platform/LinkOpener.h"
#include "platform/VersionInfo.h"
#include "settings/PluginName.h"
#include "shell/AboutTexts.h"
#include "shell/FileVersionText.h"
#include "toolkit/MessageBox.h"

namespace shell {
namespace {

using settings::kPluginName;
using toolkit::DockStyle;
using toolkit::SizeType;
using toolkit::TableStyle;

// The library where the editor's plug-in home folder says it is installed:
// home\Corvane\Corvane.dll, whatever file the editor actually loaded.
std::u16string InstalledLibraryPath() {
    const std::u16string library = std::u16string(kPluginName) + u".dll";
    return framework::JoinPath({framework::editor::PluginHomePath(), kPluginName, library});
}

// No file at the path (the plug-in installed under another name, or an editor
// without a plug-in home folder) shows as no version, like a file without one.
std::u16string FileVersionOf(const std::u16string& path) {
    std::unique_ptr<platform::VersionResource> resource;
    try {
        resource = platform::VersionInformation().Read(path);
    } catch (const platform::FileError&) {
        return {};
    }
    return FileVersionText(resource.get());
}

// The handler runs inside the window's message handling, so nothing may
// leave it; the box is owned by the About window, which stays open.
void ShowLinkFailure(const std::exception_ptr& failure) noexcept {
    try {
        toolkit::ShowMessageBox(base::Utf8ToUtf16(base::FullText(failure)), kPluginName);
    } catch (...) {
        // Nothing more can be shown.
    }
}

// A caption stands 20 pixels in from the left of its cell; a value is centred
// in its cell. Both are centred vertically.
std::vector<TableStyle> CaptionColumns() {
    return {{SizeType::Absolute, 20}, {SizeType::AutoSize, 0}, {SizeType::Percent, 100}};
}
std::vector<TableStyle> ValueColumns() {
    return {{SizeType::Percent, 50}, {SizeType::AutoSize, 0}, {SizeType::Percent, 50}};
}

// One cell of the outer table, filling it, with its auto-sized label in the middle cell.
void BuildCell(toolkit::TableLayoutPanel& cell, const char16_t* name, int tabIndex, std::vector<TableStyle> columns,
               toolkit::Label& label, const char16_t* labelName, const char16_t* text) {
    cell.ColumnStyles() = std::move(columns);
    cell.Add(label, 1, 1);
    cell.SetDock(DockStyle::Fill);
    cell.SetName(name);
    cell.RowStyles() = {{SizeType::Percent, 50}, {SizeType::AutoSize, 0}, {SizeType::Percent, 50}};
    cell.SetTabIndex(tabIndex);

    label.SetAutoSize(true);
    label.SetName(labelName);
    label.SetTabIndex(0);
    label.SetText(text);
}

}  // namespace

AboutDialog::AboutDialog() {
    BuildLayout();
    LblVersion.SetText(FileVersionOf(InstalledLibraryPath()));
}

// The window owns no components of its own; the toolkit's disposal releases its windows.
void AboutDialog::Dispose(bool disposing) { Form::Dispose(disposing); }

// Positions and sizes are those of the design font (8 x 20); the form scales
// them to the actual one. The cells' children are placed by their tables.
void AboutDialog::BuildLayout() {
    toolkit::TableLayoutPanel* const cells[] = {&tableLayoutPanel1, &tableLayoutPanel2, &tableLayoutPanel3,
                                                &tableLayoutPanel4, &tableLayoutPanel5, &tableLayoutPanel6,
                                                &tableLayoutPanel7};
    groupBox1.SuspendLayout();
    for (toolkit::TableLayoutPanel* cell : cells) cell->SuspendLayout();
    SuspendLayout();

    groupBox1.SetAnchor(toolkit::Anchors::All);
    groupBox1.Add(tableLayoutPanel1);
    groupBox1.SetBounds({12, 12, 776, 426});
    groupBox1.SetName(u"groupBox1");
    groupBox1.SetTabIndex(0);
    groupBox1.SetTabStop(false);
    groupBox1.SetText(u"Notepad++ Corvane");

    constexpr float kThird = 33.333332f;  // the float nearest to a third of 100
    tableLayoutPanel1.ColumnStyles() = {{SizeType::Percent, 24.08377f}, {SizeType::Percent, 75.91623f}};
    tableLayoutPanel1.Add(tableLayoutPanel2, 0, 0);
    tableLayoutPanel1.Add(tableLayoutPanel3, 1, 0);
    tableLayoutPanel1.Add(tableLayoutPanel4, 0, 1);
    tableLayoutPanel1.Add(tableLayoutPanel5, 1, 1);
    tableLayoutPanel1.Add(tableLayoutPanel6, 0, 2);
    tableLayoutPanel1.Add(tableLayoutPanel7, 1, 2);
    tableLayoutPanel1.SetBounds({12, 26, 764, 394});
    tableLayoutPanel1.SetName(u"tableLayoutPanel1");
    tableLayoutPanel1.RowStyles() = {
        {SizeType::Percent, kThird}, {SizeType::Percent, kThird}, {SizeType::Percent, kThird}};
    tableLayoutPanel1.SetTabIndex(2);

    BuildCell(tableLayoutPanel2, u"tableLayoutPanel2", 0, CaptionColumns(), label1, u"label1", u"Author:");
    BuildCell(tableLayoutPanel3, u"tableLayoutPanel3", 1, ValueColumns(), label2, u"label2", kAuthor);
    BuildCell(tableLayoutPanel4, u"tableLayoutPanel4", 2, CaptionColumns(), label3, u"label3", u"Version:");
    BuildCell(tableLayoutPanel5, u"tableLayoutPanel5", 3, ValueColumns(), LblVersion, u"LblVersion", u"label5");
    BuildCell(tableLayoutPanel6, u"tableLayoutPanel6", 4, CaptionColumns(), label4, u"label4", u"Github:");
    BuildCell(tableLayoutPanel7, u"tableLayoutPanel7", 5, ValueColumns(), linkLabel1, u"linkLabel1", kProjectUrl);

    linkLabel1.SetTabStop(true);
    linkLabel1.LinkClicked.Add(
        [this](toolkit::Control& sender, toolkit::LinkClickedEventArgs& e) { LinkLabel1_LinkClicked(sender, e); });

    SetAutoScaleDimensions({8, 20});
    SetAutoScaleMode(toolkit::AutoScaleMode::Font);
    SetClientSize({800, 450});
    Add(groupBox1);
    SetName(u"AboutDialog");
    SetText(u"About Notepad++ Corvane");

    groupBox1.ResumeLayout(false);
    for (toolkit::TableLayoutPanel* cell : cells) {
        cell->ResumeLayout(false);
        cell->PerformLayout();
    }
    ResumeLayout(false);
}

void AboutDialog::LinkLabel1_LinkClicked(toolkit::Control&, toolkit::LinkClickedEventArgs&) {
    try {
        platform::Links().Open(linkLabel1.Text());
    } catch (...) {
        ShowLinkFailure(std::current_exception());
    }
}

}  // namespace shell
