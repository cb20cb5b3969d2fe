// The file commands: a file's lines, once another program has written them,
// and whether a folder is there.
#include "FileCommands.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "Script.h"
#include "SimText.h"

namespace sim {
namespace {

// The file's bytes, or nothing while it is missing.
std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

}  // namespace

void RegisterFileCommands(Script& script) {
    script.Register(
        L"file", L"<path> [ms] [lines]: a file's lines (waiting up to ms for that many)", [](Script& s, const auto& a) {
            if (a.empty()) {
                s.Fail(L"usage: file <path> [ms] [lines]");
                return std::wstring();
            }
            const DWORD patience = a.size() > 1 ? static_cast<DWORD>(std::stoul(a[1])) : 0;
            const auto wanted = static_cast<std::ptrdiff_t>(a.size() > 2 ? std::stoul(a[2]) : 1);
            const DWORD start = GetTickCount();
            std::string bytes = ReadAll(a[0]);
            while (std::count(bytes.begin(), bytes.end(), '\n') < wanted && GetTickCount() - start < patience) {
                Sleep(50);
                bytes = ReadAll(a[0]);
            }
            if (bytes.empty()) return std::wstring(L"  no file\n");
            std::wstring text;
            std::size_t at = 0;
            const std::wstring lines = FromUtf8(bytes);
            while (at < lines.size()) {
                std::size_t end = lines.find(L'\n', at);
                if (end == std::wstring::npos) end = lines.size();
                std::wstring line = lines.substr(at, end - at);
                if (!line.empty() && line.back() == L'\r') line.pop_back();
                text += L"  file: " + line + L"\n";
                at = end + 1;
            }
            return text;
        });
    script.Register(L"folder", L"<path>: whether a folder is there", [](Script& s, const auto& a) {
        if (a.empty()) {
            s.Fail(L"usage: folder <path>");
            return std::wstring();
        }
        const DWORD attributes = GetFileAttributesW(a[0].c_str());
        const bool there = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return std::wstring(there ? L"  folder there\n" : L"  no folder\n");
    });
}

}  // namespace sim
