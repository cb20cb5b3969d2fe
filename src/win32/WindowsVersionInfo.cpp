#include "win32/WindowsVersionInfo.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/FileSystem.h"
#include "win32/WideText.h"

namespace win32 {
namespace {

class Resource : public platform::VersionResource {
public:
    explicit Resource(std::vector<BYTE> block) : block_(std::move(block)) {}

    std::vector<std::u16string> Translations() const override {
        struct Translation {
            WORD language;
            WORD codePage;
        };
        void* data = nullptr;
        UINT bytes = 0;
        std::vector<std::u16string> keys;
        if (!VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", &data, &bytes)) return keys;
        const auto* entries = static_cast<const Translation*>(data);
        for (UINT i = 0; i < bytes / sizeof(Translation); ++i) {
            wchar_t key[16];
            swprintf(key, 16, L"%04X%04X", entries[i].language, entries[i].codePage);
            keys.push_back(FromWide(key));
        }
        return keys;
    }

    std::optional<std::u16string> String(const std::u16string& table, const std::u16string& name) const override {
        const std::u16string query = u"\\StringFileInfo\\" + table + u"\\" + name;
        void* data = nullptr;
        UINT units = 0;
        if (!VerQueryValueW(block_.data(), Wide(query), &data, &units) || data == nullptr) return std::nullopt;
        const auto* text = static_cast<const wchar_t*>(data);
        std::size_t length = 0;
        while (length < units && text[length] != L'\0') ++length;
        return FromWide(text, length);
    }

private:
    std::vector<BYTE> block_;
};

}  // namespace

std::unique_ptr<platform::VersionResource> WindowsVersionInfo::Read(const std::u16string& path) const {
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(Wide(path), static_cast<DWORD>(std::size(full)), full, nullptr);
    if (length == 0 || length >= std::size(full)) throw platform::FileError("the path cannot be made absolute");
    const DWORD attributes = GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw platform::FileError("there is no file at the plug-in's path");
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(full, &ignored);
    if (size == 0) return nullptr;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(full, 0, size, block.data())) return nullptr;
    return std::make_unique<Resource>(std::move(block));
}

}  // namespace win32
