#include <gtest/gtest.h>

#include "toolkit/Button.h"
#include "toolkit/Form.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/TableLayoutPanel.h"
#include "toolkit/TextBox.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

using toolkit::Rect;
using toolkit::SizeType;

// A form designed at 8 x 20: one table filling it, a fixed row holding a
// label and a text box, and a button filling the rest.
struct DesignedForm {
    toolkit::Form form;
    toolkit::TableLayoutPanel table;
    toolkit::Label label;
    toolkit::TextBox text;
    toolkit::Button button;

    DesignedForm() {
        form.SuspendLayout();
        table.SetDock(toolkit::DockStyle::Fill);
        table.ColumnStyles() = {{SizeType::AutoSize, 0}, {SizeType::Percent, 100}};
        table.RowStyles() = {{SizeType::Absolute, 40}, {SizeType::Percent, 100}};
        table.Add(label, 0, 0);
        table.Add(text, 1, 0);
        table.Add(button, 1, 1);
        label.SetAutoSize(true);
        label.SetText(u"Name:");
        text.SetDock(toolkit::DockStyle::Fill);
        button.SetDock(toolkit::DockStyle::Fill);
        form.SetAutoScaleDimensions({8, 20});
        form.SetAutoScaleMode(toolkit::AutoScaleMode::Font);
        form.SetClientSize({400, 200});
        form.Add(table);
        form.ResumeLayout(false);
    }
};

TEST(ControlLayout, AtTheDesignFontNothingScales) {
    toolkit::headless::HeadlessBackend ui;
    DesignedForm d;
    EXPECT_EQ(d.form.Bounds().Size(), (toolkit::Size{400, 200}));
    EXPECT_EQ(d.label.Bounds(), (Rect{3, 0, 40, 20}));   // five characters of 8 x 20
    EXPECT_EQ(d.text.Bounds(), (Rect{49, 3, 348, 27}));  // a line of the font, 7 more
    EXPECT_EQ(d.button.Bounds(), (Rect{49, 43, 348, 154}));
}

TEST(ControlLayout, ASmallerFontScalesSizesMarginsAndFixedRowsButNotAutoSizedLabels) {
    toolkit::headless::HeadlessBackend ui;
    ui.SetFontAverageCharSize({6, 15});  // three quarters of the design both ways
    DesignedForm d;
    EXPECT_EQ(d.form.Bounds().Size(), (toolkit::Size{300, 150}));
    EXPECT_EQ(d.table.Bounds(), (Rect{0, 0, 300, 150}));
    EXPECT_EQ(d.label.Margin(), (toolkit::Padding{2, 0, 2, 0}));
    EXPECT_EQ(d.label.Bounds(), (Rect{2, 0, 30, 15}));  // measured in the actual font
    EXPECT_EQ(d.text.Bounds(), (Rect{36, 2, 262, 22}));
    EXPECT_EQ(d.button.Bounds(), (Rect{36, 32, 262, 116}));  // row 0 is 40 x 0.75 high
}

TEST(ControlLayout, WindowsFollowTheModelOnceCreated) {
    toolkit::headless::HeadlessBackend ui;
    DesignedForm d;
    d.form.Show();
    EXPECT_TRUE(ui.Window(d.form).visible);
    EXPECT_EQ(ui.Window(d.button).bounds, d.button.Bounds());
    d.label.SetText(u"A longer name:");
    EXPECT_EQ(ui.Window(d.label).text, u"A longer name:");
    // The label grew; its column and the controls beside it moved over.
    EXPECT_EQ(d.label.Bounds().Width, 112);
    EXPECT_EQ(ui.Window(d.text).bounds, (Rect{121, 3, 276, 27}));
}

TEST(ControlLayout, TheParentsResizeReachesFilledAndAnchoredChildren) {
    toolkit::headless::HeadlessBackend ui;
    toolkit::Form form;
    toolkit::GroupBox group;
    toolkit::TableLayoutPanel inner;
    form.SuspendLayout();
    group.SetBounds({12, 12, 776, 426});
    group.SetAnchor(toolkit::Anchors::All);
    inner.SetBounds({12, 26, 764, 394});
    group.Add(inner);
    form.SetClientSize({800, 450});
    form.Add(group);
    form.ResumeLayout(false);
    form.Show();

    ui.Resize(form, {1000, 600});
    EXPECT_EQ(group.Bounds(), (Rect{12, 12, 976, 576}));
    EXPECT_EQ(ui.Window(group).bounds, group.Bounds());
    EXPECT_EQ(inner.Bounds(), (Rect{12, 26, 764, 394}));

    ui.Resize(form, {700, 400});
    EXPECT_EQ(group.Bounds(), (Rect{12, 12, 676, 376}));
}

TEST(ControlLayout, SuspendedLayoutWaitsForItsResumption) {
    toolkit::headless::HeadlessBackend ui;
    toolkit::TableLayoutPanel table;
    toolkit::Button button;
    table.SetSize({100, 50});
    table.ColumnStyles() = {{SizeType::Percent, 100}};
    table.SuspendLayout();
    button.SetDock(toolkit::DockStyle::Fill);
    table.Add(button, 0, 0);
    EXPECT_EQ(button.Bounds(), (Rect{}));
    table.ResumeLayout(false);
    EXPECT_EQ(button.Bounds(), (Rect{3, 3, 94, 44}));
}

TEST(ControlLayout, VisibilityIsTheControlsOwnWhoeverChangesIt) {
    toolkit::headless::HeadlessBackend ui;
    DesignedForm d;
    d.form.Show();
    d.form.SetVisible(false);
    EXPECT_FALSE(d.form.Visible());
    EXPECT_TRUE(d.button.Visible());  // hidden only with its parent
    EXPECT_FALSE(ui.Window(d.form).visible);
    ui.SetWindowVisible(d.form, true);  // shown by another window's code
    EXPECT_TRUE(d.form.Visible());
}

}  // namespace
