// The About window with the headless toolkit, a fake editor, fake version
// resources and a fake shell: its layout at the design font, the file whose
// version it shows, the link, and the modal show of the "About" command.
#include "shell/AboutDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/CountingHeap.h"
#include "fakes/FakeEditor.h"
#include "fakes/RecordingDialogs.h"
#include "host/NppMessages.h"
#include "platform/FileSystem.h"
#include "platform/LinkOpener.h"
#include "platform/VersionInfo.h"
#include "shell/AboutTexts.h"
#include "shell/Commands.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

using toolkit::Keys;
using toolkit::Rect;
using toolkit::SizeType;
using toolkit::TableStyle;

class FakeResource : public platform::VersionResource {
public:
    explicit FakeResource(std::u16string fileVersion) : fileVersion_(std::move(fileVersion)) {}
    std::vector<std::u16string> Translations() const override { return {u"000004B0"}; }
    std::optional<std::u16string> String(const std::u16string& table, const std::u16string& name) const override {
        if (table != u"000004B0" || name != u"FileVersion") return std::nullopt;
        return fileVersion_;
    }

private:
    std::u16string fileVersion_;
};

// Files by path: a FileVersion text, or nullopt for a file without a version
// resource; any other path has no file.
class FakeVersionInfo : public platform::VersionInfo {
public:
    std::unique_ptr<platform::VersionResource> Read(const std::u16string& path) const override {
        asked.push_back(path);
        const auto found = files.find(path);
        if (found == files.end()) throw platform::FileError("there is no file at the plug-in's path");
        if (!found->second) return nullptr;
        return std::make_unique<FakeResource>(*found->second);
    }

    std::map<std::u16string, std::optional<std::u16string>> files;
    mutable std::vector<std::u16string> asked;
};

class FakeLinkOpener : public platform::LinkOpener {
public:
    void Open(const std::u16string& target) override {
        opened.push_back(target);
        if (refuse) throw platform::ShellError("the system could not open the address (error 1155)");
    }

    std::vector<std::u16string> opened;
    bool refuse = false;
};

constexpr char16_t kHome[] = u"C:\\Notepad++\\plugins";
constexpr char16_t kInstalled[] = u"C:\\Notepad++\\plugins\\Corvane\\Corvane.dll";

// The About window's world. The design font measures the captions and values
// at the sizes the design gives them.
class AboutTest : public testing::Test {
protected:
    AboutTest() {
        editor.AnswerText(host::NPPM_GETPLUGINHOMEPATH, kHome);
        versions.files[kInstalled] = u"1.0.2";
        ui.SetTextSize(u"Author:", {57, 20});
        ui.SetTextSize(u"Version:", {60, 20});
        ui.SetTextSize(u"Github:", {56, 20});
        ui.SetTextSize(shell::kAuthor, {107, 20});
        ui.SetTextSize(u"1.0.2", {50, 20});
        ui.SetTextSize(shell::kProjectUrl, {444, 20});
        ui.SetActiveWindow(fakes::FakeEditor::MainWindow());
    }

    // The About window that is open now, as the user sees it.
    shell::AboutDialog& OpenWindow() {
        toolkit::headless::WindowState* window = ui.FindWindow(ui.ActiveWindow());
        if (window == nullptr || window->control->Kind() != toolkit::ControlKind::Form) {
            throw std::logic_error("no About window is active");
        }
        return static_cast<shell::AboutDialog&>(*window->control);
    }

    // Runs the "About" command with the user's actions while its window is open.
    void RunAboutCommand(std::function<void(shell::AboutDialog&)> user) {
        ui.Queue().Post([this, user] {
            shell::AboutDialog& about = OpenWindow();
            user(about);
            ui.CloseByUser(about);
        });
        shell::AboutCommand();
    }

    fakes::CountingHeap heap;
    platform::ScopedService<platform::NativeHeap> heapService{heap};
    fakes::RecordingDialogs dialogs;
    platform::ScopedService<platform::Dialogs> dialogService{dialogs};
    FakeVersionInfo versions;
    platform::ScopedService<platform::VersionInfo> versionService{versions};
    FakeLinkOpener links;
    platform::ScopedService<platform::LinkOpener> linkService{links};
    fakes::FakeEditor editor;
    toolkit::headless::HeadlessBackend ui;
};

TEST_F(AboutTest, ControlsLandWhereTheDesignPutsThemAtTheDesignFont) {
    shell::AboutDialog about;
    struct Expected {
        const toolkit::Control* control;
        const char16_t* name;
        const toolkit::Control* parent;
        std::pair<int, int> cell;
        Rect bounds;
        int tabIndex;
    };
    const Expected expected[] = {
        {&about.groupBox1, u"groupBox1", &about, {0, 0}, {12, 12, 776, 426}, 0},
        {&about.tableLayoutPanel1, u"tableLayoutPanel1", &about.groupBox1, {0, 0}, {12, 26, 764, 394}, 2},
        {&about.tableLayoutPanel2, u"tableLayoutPanel2", &about.tableLayoutPanel1, {0, 0}, {3, 3, 178, 125}, 0},
        {&about.label1, u"label1", &about.tableLayoutPanel2, {1, 1}, {23, 52, 57, 20}, 0},
        {&about.tableLayoutPanel3, u"tableLayoutPanel3", &about.tableLayoutPanel1, {1, 0}, {187, 3, 574, 125}, 1},
        {&about.label2, u"label2", &about.tableLayoutPanel3, {1, 1}, {233, 52, 107, 20}, 0},
        {&about.tableLayoutPanel4, u"tableLayoutPanel4", &about.tableLayoutPanel1, {0, 1}, {3, 134, 178, 125}, 2},
        {&about.label3, u"label3", &about.tableLayoutPanel4, {1, 1}, {23, 52, 60, 20}, 0},
        {&about.tableLayoutPanel5, u"tableLayoutPanel5", &about.tableLayoutPanel1, {1, 1}, {187, 134, 574, 125}, 3},
        {&about.LblVersion, u"LblVersion", &about.tableLayoutPanel5, {1, 1}, {262, 52, 50, 20}, 0},
        {&about.tableLayoutPanel6, u"tableLayoutPanel6", &about.tableLayoutPanel1, {0, 2}, {3, 265, 178, 126}, 4},
        {&about.label4, u"label4", &about.tableLayoutPanel6, {1, 1}, {23, 53, 56, 20}, 0},
        {&about.tableLayoutPanel7, u"tableLayoutPanel7", &about.tableLayoutPanel1, {1, 2}, {187, 265, 574, 126}, 5},
        {&about.linkLabel1, u"linkLabel1", &about.tableLayoutPanel7, {1, 1}, {65, 53, 444, 20}, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(e.name)));
        EXPECT_EQ(e.control->Name(), e.name);
        EXPECT_EQ(e.control->Parent(), e.parent);
        if (e.parent->Kind() == toolkit::ControlKind::TableLayoutPanel) {
            EXPECT_EQ(static_cast<const toolkit::TableLayoutPanel*>(e.parent)->CellOf(*e.control), e.cell);
        }
        EXPECT_EQ(e.control->Bounds(), e.bounds);
        EXPECT_EQ(e.control->TabIndex(), e.tabIndex);
    }
    EXPECT_EQ(about.Name(), u"AboutDialog");
    EXPECT_EQ(about.Text(), u"About Notepad++ Corvane");
    EXPECT_EQ(about.ClientSize(), (toolkit::Size{800, 450}));
    EXPECT_EQ(about.AutoScaleMode(), toolkit::AutoScaleMode::Font);
    EXPECT_EQ(about.AutoScaleDimensions(), (toolkit::SizeF{8, 20}));
    EXPECT_FALSE(about.Visible());
    EXPECT_EQ(about.Controls(), (std::vector<toolkit::Control*>{&about.groupBox1}));

    EXPECT_EQ(about.groupBox1.Text(), u"Notepad++ Corvane");
    EXPECT_EQ(about.groupBox1.Anchor(), toolkit::Anchors::All);
    EXPECT_EQ(about.tableLayoutPanel1.Anchor(), toolkit::Anchors::TopLeft);
    EXPECT_EQ(about.tableLayoutPanel1.Dock(), toolkit::DockStyle::None);
    EXPECT_EQ(about.label1.Text(), u"Author:");
    EXPECT_EQ(about.label2.Text(), shell::kAuthor);
    EXPECT_EQ(about.label3.Text(), u"Version:");
    EXPECT_EQ(about.LblVersion.Text(), u"1.0.2");
    EXPECT_EQ(about.label4.Text(), u"Github:");
    EXPECT_EQ(about.linkLabel1.Text(), shell::kProjectUrl);
    const toolkit::Label* const labels[] = {&about.label1,     &about.label2, &about.label3,
                                            &about.LblVersion, &about.label4, &about.linkLabel1};
    for (const toolkit::Label* label : labels) {
        EXPECT_TRUE(label->AutoSize()) << testing::PrintToString(label->Name());
    }
    // The link is the only control that takes the focus.
    EXPECT_EQ(about.TabOrder(), (std::vector<toolkit::Control*>{&about.linkLabel1}));
}

TEST_F(AboutTest, TheTablesHaveTheirColumnAndRowStyles) {
    shell::AboutDialog about;
    const std::vector<TableStyle> fifty{{SizeType::Percent, 50}, {SizeType::AutoSize, 0}, {SizeType::Percent, 50}};
    const std::vector<TableStyle> captionColumns{
        {SizeType::Absolute, 20}, {SizeType::AutoSize, 0}, {SizeType::Percent, 100}};
    auto same = [](const std::vector<TableStyle>& actual, const std::vector<TableStyle>& wanted) {
        if (actual.size() != wanted.size()) return false;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            if (actual[i].Type != wanted[i].Type) return false;
            if (actual[i].Type != SizeType::AutoSize && actual[i].Size != wanted[i].Size) return false;
        }
        return true;
    };
    EXPECT_TRUE(
        same(about.tableLayoutPanel1.ColumnStyles(), {{SizeType::Percent, 24.08377f}, {SizeType::Percent, 75.91623f}}));
    const TableStyle third{SizeType::Percent, 33.333332f};
    EXPECT_TRUE(same(about.tableLayoutPanel1.RowStyles(), {third, third, third}));
    for (toolkit::TableLayoutPanel* caption :
         {&about.tableLayoutPanel2, &about.tableLayoutPanel4, &about.tableLayoutPanel6}) {
        SCOPED_TRACE(testing::PrintToString(caption->Name()));
        EXPECT_TRUE(same(caption->ColumnStyles(), captionColumns));
        EXPECT_TRUE(same(caption->RowStyles(), fifty));
        EXPECT_EQ(caption->Dock(), toolkit::DockStyle::Fill);
    }
    for (toolkit::TableLayoutPanel* value :
         {&about.tableLayoutPanel3, &about.tableLayoutPanel5, &about.tableLayoutPanel7}) {
        SCOPED_TRACE(testing::PrintToString(value->Name()));
        EXPECT_TRUE(same(value->ColumnStyles(), fifty));
        EXPECT_TRUE(same(value->RowStyles(), fifty));
        EXPECT_EQ(value->Dock(), toolkit::DockStyle::Fill);
    }
}

TEST_F(AboutTest, AnotherFontScalesTheWindowAndTheCaptionIndent) {
    ui.SetFontAverageCharSize({6, 15});
    ui.SetTextSize(u"Author:", {43, 15});
    const shell::AboutDialog about;
    EXPECT_EQ(about.ClientSize(), (toolkit::Size{600, 338}));
    EXPECT_EQ(about.groupBox1.Bounds(), (Rect{9, 9, 582, 320}));
    EXPECT_EQ(about.tableLayoutPanel1.Bounds(), (Rect{9, 20, 573, 296}));
    // The absolute column of 20 becomes 15, and the label's margin of 3 becomes 2.
    EXPECT_EQ(about.label1.Bounds().X, 17);
    EXPECT_EQ(about.label1.Bounds().Size(), (toolkit::Size{43, 15}));
}

TEST_F(AboutTest, EnlargedTheGroupBoxFollowsTheWindowAndTheTableKeepsItsPlace) {
    shell::AboutDialog about;
    about.Show();
    ui.Resize(about, {1000, 600});
    EXPECT_EQ(about.groupBox1.Bounds(), (Rect{12, 12, 976, 576}));
    EXPECT_EQ(ui.Window(about.groupBox1).bounds, (Rect{12, 12, 976, 576}));
    EXPECT_EQ(about.tableLayoutPanel1.Bounds(), (Rect{12, 26, 764, 394}));
    EXPECT_EQ(about.tableLayoutPanel6.Bounds(), (Rect{3, 265, 178, 126}));
    EXPECT_EQ(about.linkLabel1.Bounds(), (Rect{65, 53, 444, 20}));

    about.Dispose();
    const toolkit::Control* const released[] = {&about, &about.groupBox1, &about.tableLayoutPanel7, &about.linkLabel1,
                                                &about.LblVersion};
    for (const toolkit::Control* control : released) {
        EXPECT_TRUE(control->IsDisposed()) << testing::PrintToString(control->Name());
        EXPECT_FALSE(ui.HasWindow(*control));
    }
}

struct VersionCase {
    const char* name;
    std::u16string home;
    std::map<std::u16string, std::optional<std::u16string>> files;
    std::u16string path;
    std::u16string shown;
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class InstalledVersion : public AboutTest, public testing::WithParamInterface<VersionCase> {};

// The version is that of the file at home\Corvane\Corvane.dll, whichever file
// the editor loaded the plug-in from.
TEST_P(InstalledVersion, IsReadFromThePathUnderThePluginHomeFolder) {
    const VersionCase& c = GetParam();
    editor.AnswerText(host::NPPM_GETPLUGINHOMEPATH, c.home);
    versions.files = c.files;
    ui.SetTextSize(c.shown, {50, 20});
    const shell::AboutDialog about;
    EXPECT_EQ(versions.asked, std::vector<std::u16string>{c.path});
    EXPECT_EQ(about.LblVersion.Text(), c.shown);
    // Whatever its width, the value stays centred in its cell.
    EXPECT_EQ(about.LblVersion.Bounds(), (Rect{262, 52, 50, 20}));
    const auto queries = editor.SentOf(host::NPPM_GETPLUGINHOMEPATH);
    ASSERT_EQ(queries.size(), 2u);  // the length, then the text
    EXPECT_EQ(queries[0].window, fakes::FakeEditor::MainWindow());
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledVersion,
    testing::Values(
        VersionCase{"Installed", kHome, {{kInstalled, u"1.0.2"}}, kInstalled, u"1.0.2"},
        VersionCase{
            "HomeEndingInABackslash", u"C:\\Notepad++\\plugins\\", {{kInstalled, u"1.0.2"}}, kInstalled, u"1.0.2"},
        VersionCase{"HomeEndingInASlash",
                    u"C:/Notepad++/plugins/",
                    {{u"C:/Notepad++/plugins/Corvane\\Corvane.dll", u"2.4"}},
                    u"C:/Notepad++/plugins/Corvane\\Corvane.dll",
                    u"2.4"},
        VersionCase{"EmptyHomeFolderGivesAPathRelativeToTheCurrentFolder",
                    u"",
                    {{u"Corvane\\Corvane.dll", u"3.0"}},
                    u"Corvane\\Corvane.dll",
                    u"3.0"},
        VersionCase{"AnotherFileThanTheLoadedOne", kHome, {{kInstalled, u"0.9.1-other"}}, kInstalled, u"0.9.1-other"},
        VersionCase{"FileWithoutAVersionResource", kHome, {{kInstalled, std::nullopt}}, kInstalled, u""},
        VersionCase{"NoFileAtThePath", kHome, {{u"D:\\elsewhere\\Corvane.dll", u"1.0.2"}}, kInstalled, u""}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// Each use builds a new window owned by the active window (the editor), which
// is disabled while it is open and active again once it has closed.
TEST_F(AboutTest, TheCommandShowsANewWindowModallyOverTheEditorOnEveryUse) {
    for (const std::u16string version : {u"1.0.2", u"1.0.3"}) {
        SCOPED_TRACE(testing::PrintToString(version));
        versions.files[kInstalled] = version;
        bool seen = false;
        RunAboutCommand([&](shell::AboutDialog& about) {
            seen = true;
            EXPECT_TRUE(ui.IsWindowDisabled(fakes::FakeEditor::MainWindow()));
            EXPECT_TRUE(about.Visible());
            EXPECT_EQ(about.LblVersion.Text(), version);
            EXPECT_EQ(ui.Window(about.LblVersion).text, version);
            EXPECT_EQ(ui.Window(about.linkLabel1).bounds, (Rect{65, 53, 444, 20}));
            EXPECT_EQ(ui.FocusedControl(), &about.linkLabel1);
        });
        EXPECT_TRUE(seen);
        EXPECT_FALSE(ui.IsWindowDisabled(fakes::FakeEditor::MainWindow()));
        EXPECT_EQ(ui.ActiveWindow(), fakes::FakeEditor::MainWindow());
        EXPECT_EQ(ui.FindWindow(ui.ActiveWindow()), nullptr);  // no window of the plug-in left
    }
    EXPECT_EQ(versions.asked, (std::vector<std::u16string>{kInstalled, kInstalled}));
}

TEST_F(AboutTest, AClickOrEnterOpensTheLinkTextAndNeitherEnterNorEscapeCloses) {
    RunAboutCommand([&](shell::AboutDialog& about) {
        ui.Click(about.linkLabel1);
        ui.PressKey(Keys::Enter);
        ui.PressKey(Keys::Escape);
        EXPECT_EQ(links.opened, (std::vector<std::u16string>{shell::kProjectUrl, shell::kProjectUrl}));
        EXPECT_TRUE(about.Visible());
        EXPECT_FALSE(ui.Window(about).closed);
        EXPECT_EQ(ui.FocusedControl(), &about.linkLabel1);
    });
    EXPECT_TRUE(dialogs.shown.empty());
}

// A shell that cannot open the address is reported over the About window,
// which stays open, and nothing passes into the editor.
TEST_F(AboutTest, AShellFailureIsShownAndClosesNothing) {
    links.refuse = true;
    RunAboutCommand([&](shell::AboutDialog& about) {
        ui.PressKey(Keys::Enter);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, u"Corvane");
        EXPECT_EQ(dialogs.shown[0].text, u"ShellError: the system could not open the address (error 1155)");
        EXPECT_EQ(dialogs.shown[0].owner, platform::MessageOwner::ActiveWindow);
        EXPECT_TRUE(about.Visible());
        EXPECT_EQ(ui.ActiveWindow(), about.Handle());
        EXPECT_TRUE(ui.IsWindowDisabled(fakes::FakeEditor::MainWindow()));
    });
    EXPECT_EQ(links.opened.size(), 1u);
}

}  // namespace
