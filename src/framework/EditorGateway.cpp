#include "framework/EditorGateway.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include "framework/PluginState.h"
#include "platform/NativeHeap.h"

namespace framework {
namespace {

MessageSender& CurrentSender() {
    static MessageSender sender;
    return sender;
}

}  // namespace

MessageSender EditorGateway::Install(MessageSender sender) { return std::exchange(CurrentSender(), std::move(sender)); }

host::LResult EditorGateway::Send(host::Hwnd window, std::uint32_t message, host::WParam wParam, host::LParam lParam) {
    const MessageSender& sender = CurrentSender();
    if (!sender) throw std::logic_error("no editor to send messages to");
    return sender(window, message, wParam, lParam);
}

host::LResult EditorGateway::SendToEditor(std::uint32_t message, host::WParam wParam, host::LParam lParam) {
    return Send(StoredNppData().NppHandle, message, wParam, lParam);
}

std::u16string EditorGateway::QueryText(std::uint32_t message) {
    const auto length = static_cast<std::int32_t>(SendToEditor(message, 0, 0));
    if (length < 0) return {};
    const std::size_t units = static_cast<std::size_t>(length) + 1;
    platform::NativeHeap& heap = platform::Heap();
    // One unit more than asked for, so the text always ends in a zero.
    auto* buffer = static_cast<char16_t*>(heap.Allocate((units + 1) * sizeof(char16_t)));
    const std::unique_ptr<char16_t, void (*)(char16_t*)> owner(buffer, [](char16_t* p) { platform::Heap().Free(p); });
    SendToEditor(message, units, reinterpret_cast<host::LParam>(buffer));
    return std::u16string(buffer);
}

}  // namespace framework
