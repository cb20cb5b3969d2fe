// "Load" against the scripted server, for what a real server will not do on
// demand, and for what the press must not send at all.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <ostream>
#include <stdexcept>

#include "loading/LoadingWorld.h"
#include "support/redis/ScriptedServer.h"

namespace loading_test {
namespace {

using redis_test::Action;
using redis_test::Request;
using redis_test::ScriptedServer;

class LoadFromScript : public LoadingWorld {
protected:
    void Serve(std::function<std::optional<Action>(const Request&)> get) {
        server = std::make_unique<ScriptedServer>([get = std::move(get)](const Request& request) {
            return request.front() == "GET" ? get(request) : std::nullopt;
        });
        SetAddress("127.0.0.1:" + std::to_string(server->Port()));
    }
    std::size_t Quits() const { return server->Requests("QUIT").size(); }

    std::unique_ptr<ScriptedServer> server;
};

TEST_F(LoadFromScript, WithoutASelectedCellItAsksForAKeyAndDoesNothingElse) {
    Serve([](const Request&) { return Action::Send(redis_test::Bulk("v")); });
    editor.ClearSent();
    PressAndWait();  // an empty table
    AddKeyRow("k");
    ui.ClickCell(panel->dataGridView1, {0, Form1::Key}, toolkit::Keys::Control);  // its only selected cell, off again
    ASSERT_TRUE(Table().SelectedCells().empty());
    PressAndWait();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const fakes::ShownMessage& shown : dialogs.shown) {
        EXPECT_EQ(shown.text, u"Select a key to open.");
        EXPECT_EQ(shown.caption, u"Corvane");
    }
    EXPECT_EQ(server->ConnectionsAccepted(), 0);
    EXPECT_TRUE(editor.Sent().empty());
}

TEST_F(LoadFromScript, GetCarriesTheNamesOwnBytesAndTheSessionClosesAfterTheDocument) {
    Serve([](const Request&) { return Action::Send(redis_test::Bulk("v")); });
    std::size_t quitsAtInsertion = 99;
    documents.onInsert = [&](const Document&) { quitsAtInsertion = Quits(); };
    AddKeyRow(std::string("\xFF\0k", 3));
    PressAndWait();
    EXPECT_EQ(server->Requests("GET"), (std::vector<Request>{{"GET", std::string("\xFF\0k", 3)}}));
    EXPECT_EQ(quitsAtInsertion, 0u);
    EXPECT_TRUE(server->WaitForRequests("QUIT", 1));
    EXPECT_EQ(documents.documents.at(0).bytes, "v");
}

struct FailureCase {
    const char* name;
    const char* options;
    Action get;
    std::u16string messageStart;
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class FailedGet : public LoadFromScript, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedGet, ClosesTheSessionThenShowsTheMessageAndOpensNoDocument) {
    Serve([action = GetParam().get](const Request&) { return action; });
    SetAddress(base::Utf16ToUtf8(panel->TxtRedisServer.Text()) + GetParam().options);
    AddKeyRow("k");
    // By the message the session is closed: a connection still healthy has
    // been sent QUIT, any other has been let go.
    bool closedAtMessage = false;
    dialogs.onShow = [&](const fakes::ShownMessage&) {
        const int connections = server->ConnectionsAccepted();
        closedAtMessage = GetParam().get.hold || GetParam().get.close
                              ? server->WaitForConnectionsEnded(connections)
                              : server->WaitForRequests("QUIT", static_cast<std::size_t>(connections));
    };
    PressAndWait();
    const std::u16string message = OnlyMessage();
    EXPECT_TRUE(message.starts_with(GetParam().messageStart)) << testing::PrintToString(message);
    EXPECT_FALSE(EditorToldToOpenDocuments());
    EXPECT_TRUE(closedAtMessage);
    if (GetParam().get.hold) {
        EXPECT_EQ(Quits(), 0u);  // a stalled connection is not asked to quit
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedGet,
    testing::Values(FailureCase{"NoReplyInTimeGivesTheTimeoutText", ",asyncTimeout=300", Action::Stall(),
                                u"Redis connection timeout, check the server address and/or if the server is online."},
                    FailureCase{"AnErrorReplyIsShownAsItCame", "",
                                Action::Send(redis_test::ErrorText("ERR no such luck")),
                                u"ServerReplyError: ERR no such luck"},
                    FailureCase{"AConnectionLostWhileWaitingIsAConnectionFailureAlone", "", Action::Drop(),
                                u"ServerConnectionError: "},
                    FailureCase{"AReplyOfTheWrongTypeIsAConnectionFailure", "", Action::Send(redis_test::Integer(7)),
                                u"ServerConnectionError: Unexpected response to GET k"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadFromScript, ARowWithoutAKeyFailsAfterTheSessionOpensAndSendsNothingForIt) {
    Serve([](const Request&) { return Action::Send(redis_test::Bulk("v")); });
    // A key without any name, and an Obj cell that holds no key at all.
    AddKeyRow(std::nullopt);
    Table().AddRow({u"odd", {}, u"1.00 B", u"not a key"});
    for (const std::size_t row : {0u, 1u}) {
        SCOPED_TRACE(row);
        dialogs.shown.clear();
        ui.ClickCell(panel->dataGridView1, {row, Form1::Size});
        PressAndWait();
        EXPECT_EQ(OnlyMessage(), u"ArgumentError: A null key is not valid in this context");
    }
    EXPECT_EQ(server->ConnectionsAccepted(), 2);
    EXPECT_TRUE(server->Requests("GET").empty());
    EXPECT_TRUE(server->WaitForRequests("QUIT", 2));
    EXPECT_FALSE(EditorToldToOpenDocuments());
}

TEST_F(LoadFromScript, AMessageBoxThatFailsDoesNotReachTheEditor) {
    Serve([](const Request&) { return Action::Send(redis_test::ErrorText("ERR boom")); });
    dialogs.onShow = [](const fakes::ShownMessage&) { throw std::runtime_error("the box could not open"); };
    EXPECT_NO_THROW(PressAndWait());  // before the first wait: no key selected
    AddKeyRow("k");
    EXPECT_NO_THROW(PressAndWait());  // in a continuation, after the error reply
    EXPECT_EQ(dialogs.shown.at(0).text, u"Select a key to open.");
    EXPECT_NE(std::find_if(dialogs.shown.begin(), dialogs.shown.end(),
                           [](const auto& shown) { return shown.text == u"ServerReplyError: ERR boom"; }),
              dialogs.shown.end());
}

TEST_F(LoadFromScript, APressThatOutlivesThePanelClosesItsSessionAndTouchesNeitherPanelNorEditor) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> asked = false;
    Serve([&](const Request&) {
        asked = true;
        released.wait();
        return Action::Send(redis_test::Bulk("v"));
    });
    AddKeyRow("k");
    editor.ClearSent();
    Press();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!asked && std::chrono::steady_clock::now() < deadline) ui.Queue().WaitAndRunOne(10ms);
    ASSERT_TRUE(asked);
    panel.reset();
    release.set_value();
    while (server->ConnectionsEnded() < 1 && std::chrono::steady_clock::now() < deadline)
        ui.Queue().WaitAndRunOne(10ms);
    ui.Queue().RunPending();
    EXPECT_EQ(server->ConnectionsEnded(), 1);  // ended with the panel
    EXPECT_EQ(Quits(), 0u);
    EXPECT_FALSE(EditorToldToOpenDocuments());
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace loading_test
