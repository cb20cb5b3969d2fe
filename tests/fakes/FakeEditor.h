// A recording stand-in for the editor behind EditorGateway: it keeps every
// message it was sent and answers the ones the plug-in reads, as the editor does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/EditorGateway.h"
#include "host/NppRecords.h"

namespace fakes {

struct SentMessage {
    host::Hwnd window;
    std::uint32_t message;
    host::WParam wParam;
    host::LParam lParam;
};

class FakeEditor {
public:
    // Handles the fake hands to setInfo.
    static host::Hwnd MainWindow() { return reinterpret_cast<host::Hwnd>(0x1000); }
    static host::Hwnd MainScintilla() { return reinterpret_cast<host::Hwnd>(0x2000); }
    static host::Hwnd SecondScintilla() { return reinterpret_cast<host::Hwnd>(0x3000); }
    static host::NppData Handles() { return {MainWindow(), MainScintilla(), SecondScintilla()}; }

    // Installs itself as the gateway's sender and stores its handles as setInfo would.
    FakeEditor();
    ~FakeEditor();
    FakeEditor(const FakeEditor&) = delete;
    FakeEditor& operator=(const FakeEditor&) = delete;

    using Answer = std::function<host::LResult(const SentMessage&)>;
    // The answer to a message (any window); unanswered messages get 0.
    void OnMessage(std::uint32_t message, Answer answer) { answers_[message] = std::move(answer); }
    // Answers a wide-text query (length first, then the text into the buffer) like the editor.
    void AnswerText(std::uint32_t message, std::u16string text);
    // NPPM_GETCURRENTSCINTILLA answers this view (0: main).
    void SetCurrentView(std::int32_t view) { currentView_ = view; }

    const std::vector<SentMessage>& Sent() const { return sent_; }
    std::vector<SentMessage> SentOf(std::uint32_t message) const;
    void ClearSent() { sent_.clear(); }

    host::LResult Receive(host::Hwnd window, std::uint32_t message, host::WParam wParam, host::LParam lParam);

private:
    std::vector<SentMessage> sent_;
    std::map<std::uint32_t, Answer> answers_;
    std::int32_t currentView_ = 0;
    framework::MessageSender previous_;
};

}  // namespace fakes
