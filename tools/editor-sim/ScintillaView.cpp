#include "ScintillaView.h"

#include <string>

#include "Document.h"
#include "host/NppMessages.h"

namespace sim {
namespace {

constexpr wchar_t kClassName[] = L"Scintilla";

std::wstring Decode(const std::string& bytes, std::uint32_t codePage) {
    if (bytes.empty()) return {};
    const int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), units);
    return text;
}

}  // namespace

void ScintillaView::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &ScintillaView::Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
}

ScintillaView::ScintillaView(HWND parent, int viewNumber) : viewNumber_(viewNumber) {
    window_ = CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10,
                              parent, nullptr, GetModuleHandleW(nullptr), this);
}

void ScintillaView::Show(Document* document) {
    document_ = document;
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK ScintillaView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* view = static_cast<ScintillaView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        view->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    auto* view = reinterpret_cast<ScintillaView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return view != nullptr ? view->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ScintillaView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case host::SCI_ADDTEXT:
            // Inserted at the caret, which in a new document is its end.
            if (document_ != nullptr && lParam != 0) {
                document_->bytes.append(reinterpret_cast<const char*>(lParam), static_cast<std::size_t>(wParam));
                InvalidateRect(window_, nullptr, TRUE);
            }
            return 0;
        case host::SCI_GETCODEPAGE:
            return document_ != nullptr ? document_->codePage : defaultCodePage;
        case host::SCI_SETCODEPAGE:
            defaultCodePage = static_cast<std::uint32_t>(wParam);
            if (document_ != nullptr) document_->codePage = defaultCodePage;
            return 0;
        case host::SCI_GRABFOCUS:
            SetFocus(window_);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(window_);
            return 0;
        case WM_SETFOCUS:
            // The editor's current view follows the focus.
            SendMessageW(GetParent(window_), kFocused, static_cast<WPARAM>(viewNumber_), 0);
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void ScintillaView::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT area;
    GetClientRect(window_, &area);
    HFONT font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    HGDIOBJ previous = SelectObject(dc, font);
    std::wstring heading = L"view " + std::to_wstring(viewNumber_);
    if (document_ != nullptr)
        heading += L": " + document_->name + L" (code page " + std::to_wstring(document_->codePage) + L")";
    if (GetFocus() == window_) heading += L"  [focus]";
    TextOutW(dc, 4, 2, heading.c_str(), static_cast<int>(heading.size()));
    if (document_ != nullptr) {
        std::wstring text = Decode(document_->bytes.substr(0, 4096), document_->codePage);
        RECT textArea = area;
        textArea.top += 20;
        textArea.left += 4;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textArea,
                  DT_LEFT | DT_NOPREFIX | DT_EDITCONTROL | DT_WORDBREAK);
    }
    SelectObject(dc, previous);
    EndPaint(window_, &paint);
}

}  // namespace sim
