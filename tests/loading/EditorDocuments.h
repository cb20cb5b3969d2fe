// The documents side of the fake editor: IDM_FILE_NEW opens a document in the
// current view, each editing component reports its own code page, and every
// SCI_ADDTEXT lands in the newest document of the component it was sent to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakes/FakeEditor.h"
#include "host/NppMessages.h"

namespace loading_test {

struct Document {
    host::Hwnd scintilla = nullptr;
    std::string bytes;
    int insertions = 0;
    // Whether every insertion's bytes were followed by a zero byte.
    bool terminated = true;
};

class EditorDocuments {
public:
    explicit EditorDocuments(fakes::FakeEditor& editor) : editor_(editor) {
        editor.OnMessage(host::NPPM_MENUCOMMAND, [this](const fakes::SentMessage& sent) {
            if (sent.lParam == host::IDM_FILE_NEW) documents.push_back(Document{CurrentScintilla(), {}, 0, true});
            return host::LResult{0};
        });
        editor.OnMessage(host::SCI_GETCODEPAGE, [this](const fakes::SentMessage& sent) {
            return static_cast<host::LResult>(codePages_[sent.window]);
        });
        editor.OnMessage(host::SCI_ADDTEXT, [this](const fakes::SentMessage& sent) {
            Document* document = NewestIn(sent.window);
            if (document == nullptr) {
                ADD_FAILURE() << "text inserted without a new document";
                return host::LResult{0};
            }
            const char* bytes = reinterpret_cast<const char*>(sent.lParam);
            document->bytes.append(bytes, sent.wParam);
            document->terminated = document->terminated && bytes[sent.wParam] == '\0';
            ++document->insertions;
            if (onInsert) onInsert(*document);
            return host::LResult{0};
        });
    }

    void SetCodePage(host::Hwnd scintilla, std::uint32_t codePage) { codePages_[scintilla] = codePage; }
    void SetCurrentView(std::int32_t view) {
        view_ = view;
        editor_.SetCurrentView(view);
    }
    host::Hwnd CurrentScintilla() const {
        return view_ == 0 ? fakes::FakeEditor::MainScintilla() : fakes::FakeEditor::SecondScintilla();
    }

    std::vector<Document> documents;
    // Runs as each insertion arrives (tests that look at the world at that moment).
    std::function<void(const Document&)> onInsert;

private:
    Document* NewestIn(host::Hwnd scintilla) {
        for (auto it = documents.rbegin(); it != documents.rend(); ++it)
            if (it->scintilla == scintilla) return &*it;
        return nullptr;
    }

    fakes::FakeEditor& editor_;
    std::map<host::Hwnd, std::uint32_t> codePages_{{fakes::FakeEditor::MainScintilla(), 65001},
                                                   {fakes::FakeEditor::SecondScintilla(), 65001}};
    std::int32_t view_ = 0;
};

}  // namespace loading_test
