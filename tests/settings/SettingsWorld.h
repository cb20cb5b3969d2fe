// The world a settings object lives in, for one test: a fake editor whose
// plug-in configuration folder is a fresh folder on the real file system, the
// real file system and culture back ends, recorded message boxes.
//
// Test suites whose names begin with "German" run under de-DE, all others
// under en-US (under Wine each group is a run of its own with LANG set).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/CountingHeap.h"
#include "fakes/FakeEditor.h"
#include "fakes/RecordingDialogs.h"
#include "host/NppMessages.h"
#include "platform/Culture.h"
#include "platform/FileSystem.h"
#include "settings/BackEnds.h"
#include "settings/TemporaryFolder.h"

namespace settings_test {

// A message box as the user sees it.
struct Box {
    std::u16string text;
    std::u16string caption;
    bool operator==(const Box&) const = default;
};

inline void PrintTo(const Box& box, std::ostream* out) {
    *out << "{" << testing::PrintToString(box.text) << ", " << testing::PrintToString(box.caption) << "}";
}

class SettingsWorld {
public:
    explicit SettingsWorld(std::string_view cultureName) : culture_(CultureNamed(cultureName)) {
        AnswerConfigFolder(folder.Text());
    }

    void AnswerConfigFolder(std::u16string folderText) {
        editor.AnswerText(host::NPPM_GETPLUGINSCONFIGDIR, std::move(folderText));
    }

    std::filesystem::path SettingsFile() const { return folder.Path() / "Corvane.ini"; }
    // The real file system installed for the test.
    platform::FileSystem& Files() { return *files_; }

    // The boxes shown so far, each checked to be an error box without owner.
    std::vector<Box> Boxes() const {
        std::vector<Box> boxes;
        for (const fakes::ShownMessage& shown : dialogs.shown) {
            EXPECT_EQ(shown.icon, platform::MessageIcon::Error);
            EXPECT_EQ(shown.owner, platform::MessageOwner::None);
            boxes.push_back({shown.text, shown.caption});
        }
        return boxes;
    }

    fakes::CountingHeap heap;
    fakes::FakeEditor editor;
    fakes::RecordingDialogs dialogs;
    TemporaryFolder folder;

private:
    std::unique_ptr<platform::Culture> culture_;
    std::unique_ptr<platform::FileSystem> files_ = RealFileSystem();
    platform::ScopedService<platform::NativeHeap> heapService_{heap};
    platform::ScopedService<platform::Dialogs> dialogService_{dialogs};
    platform::ScopedService<platform::Culture> cultureService_{*culture_};
    platform::ScopedService<platform::FileSystem> fileService_{*files_};
};

}  // namespace settings_test
