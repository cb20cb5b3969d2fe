#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf.h"
#include "toolkit/Button.h"
#include "toolkit/Form.h"
#include "toolkit/LinkLabel.h"
#include "toolkit/TableLayoutPanel.h"
#include "toolkit/TextBox.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

using toolkit::Keys;

// A form whose dialog-key processing takes F2 and leaves the rest to the base.
class RecordingForm : public toolkit::Form {
public:
    std::vector<Keys> dialogKeys;

protected:
    bool ProcessDialogKey(Keys keyData) override {
        dialogKeys.push_back(keyData);
        if (toolkit::KeyCodeOf(keyData) == static_cast<Keys>(0x71)) return true;
        return Form::ProcessDialogKey(keyData);
    }
};

class KeyboardTest : public testing::Test {
protected:
    KeyboardTest() {
        text.SetTabIndex(0);
        first.SetTabIndex(1);
        second.SetTabIndex(2);
        form.Add(text);
        form.Add(second);
        form.Add(first);
        form.Show();
        for (toolkit::Control* c : std::initializer_list<toolkit::Control*>{&text, &first, &second}) {
            c->KeyDown.Add([this](toolkit::Control& sender, toolkit::KeyEventArgs& e) {
                log.push_back(Name(sender) + u" down " + std::u16string(1, char16_t(u'0' + int(e.KeyCode()) % 10)));
            });
            c->KeyUp.Add(
                [this](toolkit::Control& sender, toolkit::KeyEventArgs&) { log.push_back(Name(sender) + u" up"); });
            c->KeyPress.Add([this](toolkit::Control& sender, toolkit::KeyPressEventArgs& e) {
                log.push_back(Name(sender) + u" char " + std::u16string(1, e.KeyChar));
            });
        }
        first.Click.Add([this](toolkit::Control&, toolkit::EventArgs&) { log.push_back(u"first clicked"); });
    }
    std::u16string Name(const toolkit::Control& c) const {
        return &c == &text ? u"text" : (&c == &first ? u"first" : u"second");
    }

    toolkit::headless::HeadlessBackend ui;
    RecordingForm form;
    toolkit::TextBox text;
    toolkit::Button first;
    toolkit::Button second;
    std::vector<std::u16string> log;
};

TEST_F(KeyboardTest, TabIsADialogKeyThatMovesTheFocusInTabOrder) {
    text.Focus();
    ui.PressKey(Keys::Tab);
    EXPECT_TRUE(first.Focused());
    ui.PressKey(Keys::Tab);
    EXPECT_TRUE(second.Focused());
    ui.PressKey(Keys::Tab);  // around to the start
    EXPECT_TRUE(text.Focused());
    ui.PressKey(Keys::Tab | Keys::Shift);
    EXPECT_TRUE(second.Focused());
    EXPECT_EQ(form.dialogKeys, (std::vector<Keys>{Keys::Tab, Keys::Tab, Keys::Tab, Keys::Tab | Keys::Shift}));
    // No key-down handler saw the Tabs, and no Tab reached the text box as a character.
    EXPECT_EQ(text.Text(), u"");
    for (const std::u16string& entry : log)
        EXPECT_EQ(entry.find(u"down"), std::u16string::npos) << base::Utf16ToUtf8(entry);
}

TEST_F(KeyboardTest, AProcessedDialogKeyReachesNoHandlerAndTypesNothing) {
    text.Focus();
    ui.PressKey(static_cast<Keys>(0x71));
    EXPECT_EQ(log, (std::vector<std::u16string>{u"text up"}));
}

TEST_F(KeyboardTest, HandlersSeeDownCharacterUpAndCanSuppressTheCharacter) {
    text.Focus();
    ui.PressKey(Keys::A | Keys::Shift);
    EXPECT_EQ(log, (std::vector<std::u16string>{u"text down 5", u"text char A", u"text up"}));
    EXPECT_EQ(text.Text(), u"A");

    log.clear();
    text.KeyDown.Add([](toolkit::Control&, toolkit::KeyEventArgs& e) { e.SuppressKeyPress(); });
    ui.PressKey(Keys::A);
    EXPECT_EQ(log, (std::vector<std::u16string>{u"text down 5", u"text up"}));
    EXPECT_EQ(text.Text(), u"A");
}

TEST_F(KeyboardTest, AHandledCharacterIsNotInserted) {
    text.Focus();
    text.KeyPress.Add([](toolkit::Control&, toolkit::KeyPressEventArgs& e) { e.Handled = e.KeyChar == u'x'; });
    ui.Type(u"axb");
    EXPECT_EQ(text.Text(), u"ab");
}

TEST_F(KeyboardTest, SpaceClicksAButtonUnlessItsKeyDownIsHandled) {
    first.Focus();
    ui.PressKey(Keys::Space);
    EXPECT_EQ(std::count(log.begin(), log.end(), u"first clicked"), 1);
    log.clear();
    first.KeyDown.Add([](toolkit::Control&, toolkit::KeyEventArgs& e) { e.SuppressKeyPress(); });
    ui.PressKey(Keys::Space);
    EXPECT_EQ(std::count(log.begin(), log.end(), u"first clicked"), 0);
}

TEST_F(KeyboardTest, PerformClickActsOnlyOnAShownEnabledButton) {
    struct Case {
        bool visible;
        bool enabled;
        bool parentEnabled;
        bool clicks;
    };
    const Case cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    toolkit::TableLayoutPanel parent;
    toolkit::Button button;
    parent.Add(button, 0, 0);
    int clicks = 0;
    button.Click.Add([&](toolkit::Control&, toolkit::EventArgs&) { ++clicks; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << c.enabled << c.parentEnabled);
        clicks = 0;
        button.SetVisible(c.visible);
        button.SetEnabled(c.enabled);
        parent.SetEnabled(c.parentEnabled);
        button.PerformClick();
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    }
}

TEST_F(KeyboardTest, EnabledChangedIsRaisedOnAChangeOnly) {
    int changes = 0;
    second.EnabledChanged.Add([&](toolkit::Control&, toolkit::EventArgs&) { ++changes; });
    second.SetEnabled(true);
    EXPECT_EQ(changes, 0);
    second.SetEnabled(false);
    second.SetEnabled(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(ui.Window(second).enabled);
    ui.Click(second);  // a disabled window takes no mouse input
    EXPECT_FALSE(second.Focused());
    second.SetEnabled(true);
    EXPECT_EQ(changes, 2);
}

TEST(LinkLabel, ClickAndEnterRaiseLinkClicked) {
    toolkit::headless::HeadlessBackend ui;
    toolkit::Form form;
    toolkit::LinkLabel link;
    link.SetAutoSize(true);
    link.SetText(u"https://example.org/project");
    form.Add(link);
    form.Show();
    int clicked = 0;
    link.LinkClicked.Add([&](toolkit::Control&, toolkit::LinkClickedEventArgs&) { ++clicked; });
    ui.Click(link);
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(link.Focused());
    ui.PressKey(Keys::Enter);
    EXPECT_EQ(clicked, 2);
    ui.PressKey(Keys::Escape);
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(link.Bounds().Size(), (toolkit::Size{27 * 8, 20}));
}

}  // namespace
