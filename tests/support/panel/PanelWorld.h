// The world the key browser panel is built in for a test: a counting native
// heap, recorded message boxes, the real file system, the fake editor whose
// plug-in configuration folder is a fresh folder on it, and the headless
// toolkit. The culture is each test's own choice, installed by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fakes/CountingHeap.h"
#include "fakes/FakeEditor.h"
#include "fakes/RecordingDialogs.h"
#include "platform/FileSystem.h"
#include "platform/Service.h"
#include "settings/BackEnds.h"
#include "settings/TemporaryFolder.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace panel_test {

class PanelWorld : public testing::Test {
protected:
    PanelWorld();

    // The panel checks its "Show dialog" entry in the editor's menu, which
    // the entry points add at start-up; tests that build the panel without
    // them add that entry once for the process.
    static void AddShowDialogToMenu();

    // Each service is installed before what uses it and removed after it.
    fakes::CountingHeap heap;
    platform::ScopedService<platform::NativeHeap> heapService{heap};
    fakes::RecordingDialogs dialogs;
    platform::ScopedService<platform::Dialogs> dialogService{dialogs};
    std::unique_ptr<platform::FileSystem> files = settings_test::RealFileSystem();
    platform::ScopedService<platform::FileSystem> fileService{*files};
    settings_test::TemporaryFolder folder;
    fakes::FakeEditor editor;
    toolkit::headless::HeadlessBackend ui;
};

}  // namespace panel_test
