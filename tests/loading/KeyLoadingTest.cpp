// "Load" against a real redis-server: which row a press takes, what the new
// document receives in its code page, and the failures a server gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "loading/LoadingWorld.h"
#include "support/redis/RedisProcess.h"

namespace loading_test {
namespace {

using redis_test::RedisProcess;
using toolkit::CellRef;
using toolkit::Keys;

class LoadFromServer : public LoadingWorld {
protected:
    LoadFromServer() { SetAddress(server->Address()); }

    void Set(const std::string& key, const std::string& value) { server->Command({"SET", key, value}); }
    // The bytes of the only document; fails the test unless there is exactly one.
    std::string OnlyDocument() {
        if (documents.documents.size() != 1) {
            ADD_FAILURE() << documents.documents.size() << " documents";
            return "(none)";
        }
        EXPECT_EQ(documents.documents[0].insertions, 1);
        EXPECT_TRUE(documents.documents[0].terminated);
        return documents.documents[0].bytes;
    }

    std::unique_ptr<RedisProcess> server = std::make_unique<RedisProcess>();
};

struct Click {
    CellRef cell;
    Keys modifiers = Keys::None;
};

struct SelectionCase {
    const char* name;
    std::vector<Click> clicks;
    std::string loaded;
    friend void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }
};

class WhichRowLoads : public LoadFromServer, public testing::WithParamInterface<SelectionCase> {};

TEST_P(WhichRowLoads, TheFirstSelectedCellsRowGivesTheKey) {
    for (const std::string name : {"alpha", "beta", "gamma"}) {
        Set(name, "value of " + name);
        AddKeyRow(name);
    }
    for (const Click& click : GetParam().clicks) ui.ClickCell(panel->dataGridView1, click.cell, click.modifiers);
    PressAndWait();
    EXPECT_EQ(OnlyDocument(), GetParam().loaded);
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Selections, WhichRowLoads,
                         testing::Values(SelectionCase{"FirstRowAfterAListingWithoutAClick", {}, "value of alpha"},
                                         SelectionCase{"ClickOnAnotherRowsSize", {{{1, Form1::Size}}}, "value of beta"},
                                         SelectionCase{"ClickOnAnExpiration", {{{2, Form1::Expiry}}}, "value of gamma"},
                                         SelectionCase{"TwoCellsOneByOneTheLastWins",
                                                       {{{2, Form1::Size}}, {{0, Form1::Key}, Keys::Control}},
                                                       "value of alpha"},
                                         SelectionCase{
                                             "ThreeCellsOneByOneTheLastWins",
                                             {{{0, Form1::Size}, Keys::Control}, {{2, Form1::Key}, Keys::Control}},
                                             "value of gamma"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BytesCase {
    const char* name;
    std::int32_t view;
    std::uint32_t codePage;
    std::string stored;
    std::string inserted;
    friend void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }
};

class ValueBytes : public LoadFromServer, public testing::WithParamInterface<BytesCase> {};

TEST_P(ValueBytes, TheNewDocumentGetsTheValueInItsCodePage) {
    // The other view has another code page: only the current one's counts.
    const BytesCase& c = GetParam();
    documents.SetCurrentView(c.view);
    documents.SetCodePage(documents.CurrentScintilla(), c.codePage);
    documents.SetCodePage(c.view == 0 ? fakes::FakeEditor::SecondScintilla() : fakes::FakeEditor::MainScintilla(), 932);
    Set("k", c.stored);
    AddKeyRow("k");
    PressAndWait();
    ASSERT_EQ(documents.documents.size(), 1u);
    EXPECT_EQ(documents.documents[0].scintilla, documents.CurrentScintilla());
    EXPECT_EQ(OnlyDocument(), c.inserted);
    EXPECT_EQ(editor.SentOf(host::SCI_ADDTEXT).at(0).wParam, c.inserted.size());
    EXPECT_TRUE(dialogs.shown.empty());
}

const std::string kBinary("a\0b\rc\nd\r\ne\0", 12);

INSTANTIATE_TEST_SUITE_P(
    CodePages, ValueBytes,
    testing::Values(
        BytesCase{"Utf8ValueAsStored", 0, 65001, "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        BytesCase{"NulBytesAndLineEndsKeptWhole", 0, 65001, kBinary, kBinary},
        BytesCase{"NulBytesAndLineEndsKeptWholeIn1252", 0, 1252, kBinary, kBinary},
        BytesCase{"InvalidUtf8ArrivesAsReplacementCharacters", 0, 65001, "x\xFFy\xC3", "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
        BytesCase{"AccentIn1252", 0, 1252, "caf\xC3\xA9", "caf\xE9"},
        BytesCase{"CodePage0IsTheAnsiCodePage", 0, 0, "caf\xC3\xA9", "caf\xE9"},
        BytesCase{"NoCounterpartIn1252IsAQuestionMark", 0, 0,
                  "a\xE4\xB8\xAD"
                  "b",
                  "a?b"},
        BytesCase{"DoubleBytePageInTheSecondView", 1, 932, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
        BytesCase{"UnsupportedCodePageGetsUtf8", 1, 12345, "caf\xC3\xA9", "caf\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadFromServer, AMissingKeyAndAnEmptyValueGiveAnEmptyDocumentAndNoMessage) {
    Set("empty", "");
    AddKeyRow("deleted after the listing");
    AddKeyRow("empty");
    for (const std::size_t row : {0u, 1u}) {
        SCOPED_TRACE(row);
        documents.documents.clear();
        editor.ClearSent();
        ui.ClickCell(panel->dataGridView1, {row, Form1::Key});
        PressAndWait();
        EXPECT_EQ(OnlyDocument(), "");
        EXPECT_EQ(editor.SentOf(host::SCI_ADDTEXT).at(0).wParam, 0u);
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

TEST_F(LoadFromServer, AHashGivesTheServersErrorAndNoDocument) {
    server->Command({"HSET", "h", "field", "value"});
    AddKeyRow("h");
    PressAndWait();
    EXPECT_EQ(OnlyMessage(), u"ServerReplyError: WRONGTYPE Operation against a key holding the wrong kind of value");
    EXPECT_FALSE(EditorToldToOpenDocuments());
}

TEST_F(LoadFromServer, AServerStoppedAfterTheListingGivesTheConnectionFailureAlone) {
    Set("k", "v");
    AddKeyRow("k");
    server.reset();
    PressAndWait();
    const std::u16string message = OnlyMessage();
    EXPECT_TRUE(message.starts_with(u"ServerConnectionError: It was not possible to connect to the redis server(s)."))
        << testing::PrintToString(message);
    EXPECT_EQ(message.find(u"Error in server connection"), std::u16string::npos);
    EXPECT_FALSE(EditorToldToOpenDocuments());
}

TEST_F(LoadFromServer, AnEmptiedOrBlankAddressFailsAsEmptyInTheClient) {
    Set("k", "v");
    AddKeyRow("k");
    for (const std::string address : {"", "   "}) {
        SCOPED_TRACE(address);
        dialogs.shown.clear();
        SetAddress(address);
        PressAndWait();
        EXPECT_EQ(OnlyMessage(), u"ConfigurationError: is empty");
    }
    EXPECT_FALSE(EditorToldToOpenDocuments());
}

TEST_F(LoadFromServer, TheKeyIsReadWhereTheBoxNowPointsAndFromItsDefaultDatabase) {
    const RedisProcess other;
    Set("k", "from the listed server");
    other.Command({"SET", "k", "from the other server"});
    other.Pipeline({{"SELECT", "2"}, {"SET", "k", "from database 2"}});
    AddKeyRow("k");
    const std::pair<std::string, std::string> cases[] = {
        {other.Address(), "from the other server"},
        {other.Address() + ",defaultDatabase=2", "from database 2"},
    };
    for (const auto& [address, loaded] : cases) {
        SCOPED_TRACE(address);
        documents.documents.clear();
        editor.ClearSent();
        SetAddress(address);
        PressAndWait();
        EXPECT_EQ(OnlyDocument(), loaded);
    }
}

TEST_F(LoadFromServer, AKeyWhoseNameIsNotUtf8LoadsItsOwnValue) {
    // Its text is U+FFFD A, whose UTF-8 names another key.
    Set("\xFF"
        "A",
        "its own value");
    Set("\xEF\xBF\xBD"
        "A",
        "the value of the key its text names");
    AddKeyRow(
        "\xFF"
        "A");
    ASSERT_EQ(Table().DisplayText(0, Form1::Key), u"\uFFFDA");
    PressAndWait();
    EXPECT_EQ(OnlyDocument(), "its own value");
}

TEST_F(LoadFromServer, TwoQuickPressesGiveTwoDocumentsOfTheKeysTheyStartedWith) {
    Set("first", "first value");
    Set("second", "second value");
    AddKeyRow("first");
    AddKeyRow("second");
    const std::size_t before = FinishedPresses();
    Press();
    ui.ClickCell(panel->dataGridView1, {1, Form1::Size});
    Press();
    // A listing refills the table and the address changes while both wait.
    Table().ClearRows();
    AddKeyRow("neither");
    SetAddress("");
    RunUntilFinished(before, 2);
    std::vector<std::string> loaded;
    for (const Document& document : documents.documents) loaded.push_back(document.bytes);
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<std::string>{"first value", "second value"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace loading_test
