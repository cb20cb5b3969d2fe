#include "framework/PluginState.h"

#include <cstring>
#include <string>
#include <utility>

#include "framework/MenuTable.h"
#include "platform/NativeHeap.h"

namespace framework {
namespace {

host::NppData storedNppData;
char16_t* nativeName = nullptr;
std::u16string moduleFileName;

}  // namespace

const host::NppData& StoredNppData() noexcept { return storedNppData; }
void StoreNppData(const host::NppData& data) noexcept { storedNppData = data; }

const char16_t* NativeName() noexcept { return nativeName; }

void SetNativeName(char16_t* block) noexcept {
    if (nativeName != nullptr) platform::Heap().Free(nativeName);
    nativeName = block;
}

const std::u16string& ModuleFileName() noexcept { return moduleFileName; }
void SetModuleFileName(std::u16string name) noexcept { moduleFileName = std::move(name); }

void ForgetPluginState() noexcept {
    storedNppData = {};
    nativeName = nullptr;
    moduleFileName.clear();
    MenuTable::Instance().Forget();
}

char16_t* NewNativeString(const std::u16string& text) {
    auto* block = static_cast<char16_t*>(platform::Heap().Allocate((text.size() + 1) * sizeof(char16_t)));
    std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
    block[text.size()] = u'\0';
    return block;
}

}  // namespace framework
