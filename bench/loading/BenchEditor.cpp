#include "BenchEditor.h"

#include <algorithm>
#include <cstring>

#include "framework/EditorGateway.h"
#include "framework/PluginState.h"
#include "host/NppMessages.h"

namespace bench {
namespace {

host::Hwnd Handle(std::uintptr_t value) { return reinterpret_cast<host::Hwnd>(value); }

}  // namespace

BenchEditor::BenchEditor(std::u16string configFolder, std::uint32_t codePage)
    : configFolder_(std::move(configFolder)), codePage_(codePage) {
    framework::StoreNppData({Handle(0x1000), Handle(0x2000), Handle(0x3000)});
    framework::EditorGateway::Install(
        [this](host::Hwnd, std::uint32_t message, host::WParam wParam, host::LParam lParam) -> host::LResult {
            switch (message) {
                case host::NPPM_GETPLUGINSCONFIGDIR: {
                    if (lParam == 0) return static_cast<host::LResult>(configFolder_.size());
                    const std::size_t units = std::min(configFolder_.size(), static_cast<std::size_t>(wParam) - 1);
                    auto* buffer = reinterpret_cast<char16_t*>(lParam);
                    std::memcpy(buffer, configFolder_.data(), units * sizeof(char16_t));
                    buffer[units] = u'\0';
                    return 1;
                }
                case host::NPPM_GETCURRENTSCINTILLA:
                    *reinterpret_cast<std::int32_t*>(lParam) = 0;
                    return 0;
                case host::SCI_GETCODEPAGE:
                    return codePage_;
                case host::SCI_ADDTEXT: {
                    const char* bytes = reinterpret_cast<const char*>(lParam);
                    inserted_ = Insertion{std::chrono::steady_clock::now(), static_cast<std::size_t>(wParam),
                                          bytes[wParam] == '\0'};
                    return 0;
                }
                default:
                    return 0;
            }
        });
}

}  // namespace bench
