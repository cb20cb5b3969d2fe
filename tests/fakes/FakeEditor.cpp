#include "fakes/FakeEditor.h"

#include <cstring>

#include "framework/PluginState.h"
#include "host/NppMessages.h"

namespace fakes {

FakeEditor::FakeEditor() {
    previous_ = framework::EditorGateway::Install(
        [this](host::Hwnd w, std::uint32_t m, host::WParam wp, host::LParam lp) { return Receive(w, m, wp, lp); });
    framework::StoreNppData(Handles());
    OnMessage(host::NPPM_GETCURRENTSCINTILLA, [this](const SentMessage& sent) {
        if (sent.lParam != 0) *reinterpret_cast<std::int32_t*>(sent.lParam) = currentView_;
        return host::LResult{0};
    });
}

FakeEditor::~FakeEditor() { framework::EditorGateway::Install(std::move(previous_)); }

void FakeEditor::AnswerText(std::uint32_t message, std::u16string text) {
    OnMessage(message, [text = std::move(text)](const SentMessage& sent) {
        if (sent.lParam == 0) return static_cast<host::LResult>(text.size());
        // Like the editor: at most wParam units, terminator included.
        const std::size_t room = sent.wParam;
        if (room == 0) return host::LResult{0};
        const std::size_t units = std::min(text.size(), room - 1);
        auto* buffer = reinterpret_cast<char16_t*>(sent.lParam);
        std::memcpy(buffer, text.data(), units * sizeof(char16_t));
        buffer[units] = u'\0';
        return host::LResult{1};
    });
}

std::vector<SentMessage> FakeEditor::SentOf(std::uint32_t message) const {
    std::vector<SentMessage> matching;
    for (const SentMessage& sent : sent_) {
        if (sent.message == message) matching.push_back(sent);
    }
    return matching;
}

host::LResult FakeEditor::Receive(host::Hwnd window, std::uint32_t message, host::WParam wParam, host::LParam lParam) {
    const SentMessage sent{window, message, wParam, lParam};
    sent_.push_back(sent);
    const auto answer = answers_.find(message);
    return answer == answers_.end() ? 0 : answer->second(sent);
}

}  // namespace fakes
