#include "win32/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "base/Utf.h"
#include "win32/WideText.h"

namespace win32 {
namespace {

using platform::FileError;

// The system's own text for an error code, without its closing period and line break.
std::string Cause(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD units =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::u16string cause = units > 0 ? FromWide(text, units) : u"";
    LocalFree(text);
    while (!cause.empty() &&
           (cause.back() == u'\r' || cause.back() == u'\n' || cause.back() == u'.' || cause.back() == u' ')) {
        cause.pop_back();
    }
    return cause.empty() ? "error " + std::to_string(error) : base::Utf16ToUtf8(cause);
}

FileError Failure(const std::u16string& path, const char* doing, const std::string& cause) {
    return FileError("The file \"" + base::Utf16ToUtf8(path) + "\" could not be " + doing + ": " + cause + ".");
}

// A NUL would end the path early and name another file.
bool HoldsNul(const std::u16string& path) { return path.find(u'\0') != std::u16string::npos; }

// Closes the handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now (once); false when closing failed.
    bool Close() {
        if (!Valid()) return true;
        const BOOL closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE handle_;
};

constexpr DWORD kChunk = 1u << 20;

// Writes all bytes and closes the file; the error that stopped it, or ERROR_SUCCESS.
DWORD WriteAndClose(Handle& file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD portion = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kChunk));
        DWORD put = 0;
        if (!WriteFile(file.Get(), bytes.data(), portion, &put, nullptr)) return GetLastError();
        bytes = bytes.subspan(put);
    }
    return file.Close() ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

platform::PathKind Win32FileSystem::Examine(const std::u16string& path) {
    if (HoldsNul(path)) return platform::PathKind::Missing;
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return platform::PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? platform::PathKind::Directory : platform::PathKind::File;
}

std::vector<std::uint8_t> Win32FileSystem::ReadAll(const std::u16string& path) {
    constexpr const char* kDoing = "read";
    if (HoldsNul(path)) throw Failure(path, kDoing, "the path holds a NUL character");
    const Handle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw Failure(path, kDoing, Cause(GetLastError()));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) throw Failure(path, kDoing, Cause(GetLastError()));

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    std::vector<std::uint8_t> chunk(kChunk);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), chunk.data(), kChunk, &got, nullptr)) {
            throw Failure(path, kDoing, Cause(GetLastError()));
        }
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}

void Win32FileSystem::WriteAll(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    constexpr const char* kDoing = "written";
    if (HoldsNul(path)) throw Failure(path, kDoing, "the path holds a NUL character");
    Handle file(CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file.Valid()) throw Failure(path, kDoing, Cause(GetLastError()));
    if (const DWORD error = WriteAndClose(file, bytes); error != ERROR_SUCCESS) {
        throw Failure(path, kDoing, Cause(error));
    }
}

bool Win32FileSystem::CreateNewFile(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    constexpr const char* kDoing = "written";
    if (HoldsNul(path)) throw Failure(path, kDoing, "the path holds a NUL character");
    Handle file(
        CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) throw Failure(path, kDoing, Cause(error));
        // What replacing a folder would say.
        if (Examine(path) == platform::PathKind::Directory) throw Failure(path, kDoing, Cause(ERROR_ACCESS_DENIED));
        return false;
    }
    if (const DWORD error = WriteAndClose(file, bytes); error != ERROR_SUCCESS) {
        // Ours alone, and half of it is worse than none: the next attempt writes it whole.
        file.Close();
        DeleteFileW(Wide(path));
        throw Failure(path, kDoing, Cause(error));
    }
    return true;
}

bool Win32FileSystem::CreateFolder(const std::u16string& path) {
    const auto failure = [&](const std::string& cause) {
        return FileError("The folder \"" + base::Utf16ToUtf8(path) + "\" could not be created: " + cause + ".");
    };
    if (HoldsNul(path)) throw failure("the path holds a NUL character");
    if (CreateDirectoryW(Wide(path), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return false;
    throw failure(Cause(error));
}

std::u16string Win32FileSystem::AbsolutePath(const std::u16string& path) {
    if (HoldsNul(path)) throw FileError("The path \"" + base::Utf16ToUtf8(path) + "\" holds a NUL character.");
    // An empty path names the current folder, as it does on other systems.
    const wchar_t* relative = path.empty() ? L"." : Wide(path);
    const DWORD units = GetFullPathNameW(relative, 0, nullptr, nullptr);
    std::wstring absolute(units, L'\0');
    if (units == 0 || GetFullPathNameW(relative, units, absolute.data(), nullptr) == 0) {
        throw FileError("The path \"" + base::Utf16ToUtf8(path) +
                        "\" cannot be made absolute: " + Cause(GetLastError()) + ".");
    }
    return FromWide(absolute.c_str());
}

}  // namespace win32
