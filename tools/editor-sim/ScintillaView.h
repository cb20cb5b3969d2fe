// An editing component stand-in: a window that shows its current document and
// answers the Scintilla messages the plug-in sends.
#pragma once

#include <windows.h>

#include <cstdint>

namespace sim {

struct Document;

class ScintillaView {
public:
    static void RegisterWindowClass(HINSTANCE instance);

    ScintillaView(HWND parent, int viewNumber);
    HWND Handle() const { return window_; }
    int ViewNumber() const { return viewNumber_; }

    void Show(Document* document);
    Document* Current() const { return document_; }
    // A code page for documents that do not say otherwise (SCI_SETCODEPAGE also sets it).
    std::uint32_t defaultCodePage = 65001;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    HWND window_ = nullptr;
    int viewNumber_;
    Document* document_ = nullptr;
};

}  // namespace sim
