// The one road by which messages reach the editor and its editing components:
// SendMessageW inside the editor, a recording fake editor in native tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/NppRecords.h"

namespace framework {

using MessageSender = std::function<host::LResult(host::Hwnd, std::uint32_t, host::WParam, host::LParam)>;

class EditorGateway {
public:
    // Returns the sender it replaces.
    static MessageSender Install(MessageSender sender);

    // A synchronous message to any window; its answer.
    static host::LResult Send(host::Hwnd window, std::uint32_t message, host::WParam wParam = 0,
                              host::LParam lParam = 0);
    // A synchronous message to the editor's main window, read afresh from the stored handles.
    static host::LResult SendToEditor(std::uint32_t message, host::WParam wParam = 0, host::LParam lParam = 0);

    // The wide-text query: ask for the length, then for the text into a
    // zero-filled local-heap buffer one longer; the text up to its first zero.
    static std::u16string QueryText(std::uint32_t message);
};

}  // namespace framework
