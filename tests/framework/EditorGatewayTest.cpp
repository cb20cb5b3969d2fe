#include "framework/EditorGateway.h"

#include <gtest/gtest.h>

#include "fakes/CountingHeap.h"
#include "fakes/FakeEditor.h"
#include "framework/Editor.h"
#include "host/NppMessages.h"

namespace {

class EditorGatewayTest : public testing::Test {
protected:
    fakes::CountingHeap heap;
    platform::ScopedService<platform::NativeHeap> heapService{heap};
    fakes::FakeEditor editor;
};

TEST_F(EditorGatewayTest, TextQueryAsksForTheLengthThenFillsABufferOneLonger) {
    editor.AnswerText(host::NPPM_GETPLUGINSCONFIGDIR, u"C:\\npp\\plugins\\Config");
    std::size_t bufferBytes = 0;
    editor.OnMessage(host::NPPM_GETPLUGINHOMEPATH, [&](const fakes::SentMessage& sent) -> host::LResult {
        if (sent.lParam == 0) return 3;
        bufferBytes = heap.SizeOf(reinterpret_cast<void*>(sent.lParam));
        auto* buffer = reinterpret_cast<char16_t*>(sent.lParam);
        buffer[0] = u'a';
        buffer[1] = u'b';  // buffer[2] onwards stay zero
        return 1;
    });

    EXPECT_EQ(framework::editor::PluginsConfigDir(), u"C:\\npp\\plugins\\Config");
    EXPECT_EQ(framework::editor::PluginHomePath(), u"ab");

    const auto queries = editor.SentOf(host::NPPM_GETPLUGINHOMEPATH);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].wParam, 0u);
    EXPECT_EQ(queries[0].lParam, 0);
    EXPECT_EQ(queries[1].wParam, 4u);  // n + 1
    EXPECT_GE(bufferBytes, 4 * sizeof(char16_t));
    EXPECT_EQ(heap.LiveBlocks(), 0u);  // the buffer is freed
}

TEST_F(EditorGatewayTest, EmptyAnswerGivesEmptyText) {
    editor.OnMessage(host::NPPM_GETPLUGINHOMEPATH, [](const fakes::SentMessage&) { return host::LResult{0}; });
    EXPECT_EQ(framework::editor::PluginHomePath(), u"");
}

TEST_F(EditorGatewayTest, CurrentScintillaFollowsTheView) {
    EXPECT_EQ(framework::editor::CurrentScintilla(), fakes::FakeEditor::MainScintilla());
    editor.SetCurrentView(1);
    EXPECT_EQ(framework::editor::CurrentScintilla(), fakes::FakeEditor::SecondScintilla());
}

}  // namespace
