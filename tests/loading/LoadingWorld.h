// The key browser panel in its world with the fake culture, the fake editor's
// documents, ICU code pages (ANSI 1252) and real sockets: the world in which
// "Load" is pressed. Rows go into the table as a listing puts them there.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/Utf.h"
#include "browser/Form1.h"
#include "browser/RedisKey.h"
#include "fakes/FakeCulture.h"
#include "host/NppMessages.h"
#include "loading/EditorDocuments.h"
#include "posix/IcuCodePages.h"
#include "posix/SocketTransport.h"
#include "support/panel/PanelWorld.h"

namespace loading_test {

using namespace std::chrono_literals;
using browser::Form1;

class LoadingWorld : public panel_test::PanelWorld {
protected:
    LoadingWorld() {
        AddShowDialogToMenu();
        panel = std::make_unique<Form1>(0, u"Redis.dll", nullptr);
        panel->BtnLoadKey.SetEnabled(true);  // as a listing that found keys leaves it
    }

    toolkit::GridModel& Table() { return panel->dataGridView1.Model(); }

    // A row as the listing appends it: the name's text, no expiry, the size
    // text and the row object made from the name's bytes.
    void AddKeyRow(const std::optional<std::string>& name, const std::u16string& size = u"3.00 B") {
        auto key = std::make_shared<const browser::RedisKey>(name, std::nullopt, size);
        Table().AddRow(
            {key->Key() ? toolkit::CellValue(*key->Key()) : toolkit::CellValue(), {}, size, toolkit::CellObject(key)});
    }

    void SetAddress(const std::string& address) { panel->TxtRedisServer.SetText(base::Utf8ToUtf16(address)); }

    void Press() { ui.Click(panel->BtnLoadKey); }

    // A press is over once it has shown a message or inserted its text (the
    // session is closed in the same turn of the message loop).
    std::size_t FinishedPresses() const { return dialogs.shown.size() + editor.SentOf(host::SCI_ADDTEXT).size(); }
    // Runs the UI thread's queue until that many more presses have finished.
    void RunUntilFinished(std::size_t before, std::size_t presses) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (FinishedPresses() < before + presses && std::chrono::steady_clock::now() < deadline)
            ui.Queue().WaitAndRunOne(50ms);
        ASSERT_GE(FinishedPresses(), before + presses) << "the press did not finish";
        ui.Queue().RunPending();
    }
    void PressAndWait() {
        const std::size_t before = FinishedPresses();
        Press();
        RunUntilFinished(before, 1);
    }

    std::u16string OnlyMessage() const {
        if (dialogs.shown.size() != 1) return u"(" + base::Widen(std::to_string(dialogs.shown.size())) + u" messages)";
        EXPECT_EQ(dialogs.shown[0].caption, u"Corvane");
        EXPECT_EQ(dialogs.shown[0].icon, platform::MessageIcon::None);
        EXPECT_EQ(dialogs.shown[0].owner, platform::MessageOwner::ActiveWindow);
        return dialogs.shown[0].text;
    }
    bool EditorToldToOpenDocuments() const { return !editor.SentOf(host::NPPM_MENUCOMMAND).empty(); }

    fakes::FakeCulture culture;
    platform::ScopedService<platform::Culture> cultureService{culture};
    posix::IcuCodePages codePages{1252};
    platform::ScopedService<platform::CodePages> codePageService{codePages};
    posix::SocketTransportFactory transports;
    platform::ScopedService<redis::TransportFactory> transportService{transports};
    EditorDocuments documents{editor};
    std::unique_ptr<Form1> panel;
};

}  // namespace loading_test
