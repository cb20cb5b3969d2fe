#include "posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "base/Utf.h"

namespace posix {
namespace {

using platform::FileError;

// The system's spelling of the path; none when it holds a NUL, which would
// silently name another file.
std::optional<std::string> SystemPath(const std::u16string& path) {
    if (path.find(u'\0') != std::u16string::npos) return std::nullopt;
    return base::Utf16ToUtf8(path);
}

std::string Cause(int error) { return std::generic_category().message(error); }

FileError Failure(const std::u16string& path, const char* doing, const std::string& cause) {
    return FileError("The file \"" + base::Utf16ToUtf8(path) + "\" could not be " + doing + ": " + cause + ".");
}

std::string SystemPathOrThrow(const std::u16string& path, const char* doing) {
    std::optional<std::string> systemPath = SystemPath(path);
    if (!systemPath) throw Failure(path, doing, "the path holds a NUL character");
    return std::move(*systemPath);
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now; the error of close, or 0.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Writes all bytes and closes the file; the error that stopped it, or 0.
int WriteAndClose(Descriptor& file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(file.Get(), bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return file.Close();
}

}  // namespace

platform::PathKind PosixFileSystem::Examine(const std::u16string& path) {
    const std::optional<std::string> systemPath = SystemPath(path);
    struct stat status {};
    if (!systemPath || ::stat(systemPath->c_str(), &status) != 0) return platform::PathKind::Missing;
    if (S_ISREG(status.st_mode)) return platform::PathKind::File;
    if (S_ISDIR(status.st_mode)) return platform::PathKind::Directory;
    return platform::PathKind::Missing;
}

std::vector<std::uint8_t> PosixFileSystem::ReadAll(const std::u16string& path) {
    constexpr const char* kDoing = "read";
    const std::string systemPath = SystemPathOrThrow(path, kDoing);
    // Non-blocking, so that a pipe of that name cannot hold the caller before it is turned away.
    const Descriptor file(::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) throw Failure(path, kDoing, Cause(errno));
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) throw Failure(path, kDoing, Cause(errno));
    if (!S_ISREG(status.st_mode)) throw Failure(path, kDoing, "it is not a regular file");

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Failure(path, kDoing, Cause(errno));
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

void PosixFileSystem::WriteAll(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    constexpr const char* kDoing = "written";
    const std::string systemPath = SystemPathOrThrow(path, kDoing);
    // Non-blocking for the same reason as reading: a pipe without a reader is refused, not waited for.
    Descriptor file(::open(systemPath.c_str(), kWriteFlags | O_TRUNC, 0666));
    if (file.Get() < 0) throw Failure(path, kDoing, Cause(errno));
    if (const int error = WriteAndClose(file, bytes); error != 0) throw Failure(path, kDoing, Cause(error));
}

bool PosixFileSystem::CreateNewFile(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    constexpr const char* kDoing = "written";
    const std::string systemPath = SystemPathOrThrow(path, kDoing);
    // O_EXCL: whatever is there, a link included, stays untouched.
    Descriptor file(::open(systemPath.c_str(), kWriteFlags | O_EXCL, 0666));
    if (file.Get() < 0) {
        const int error = errno;
        if (error != EEXIST) throw Failure(path, kDoing, Cause(error));
        if (Examine(path) == platform::PathKind::Directory) throw Failure(path, kDoing, Cause(EISDIR));
        return false;
    }
    if (const int error = WriteAndClose(file, bytes); error != 0) {
        // Ours alone, and half of it is worse than none: the next attempt writes it whole.
        ::unlink(systemPath.c_str());
        throw Failure(path, kDoing, Cause(error));
    }
    return true;
}

bool PosixFileSystem::CreateFolder(const std::u16string& path) {
    const std::optional<std::string> systemPath = SystemPath(path);
    const auto failure = [&](const std::string& cause) {
        return FileError("The folder \"" + base::Utf16ToUtf8(path) + "\" could not be created: " + cause + ".");
    };
    if (!systemPath) throw failure("the path holds a NUL character");
    if (::mkdir(systemPath->c_str(), 0777) == 0) return true;
    if (errno == EEXIST) return false;
    throw failure(Cause(errno));
}

std::u16string PosixFileSystem::AbsolutePath(const std::u16string& path) {
    if (!path.empty() && path.front() == u'/') return path;
    std::string folder(256, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) {
            throw FileError("The current folder could not be found: " + Cause(errno) + ".");
        }
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    std::u16string absolute = base::Utf8ToUtf16(folder);
    if (!path.empty()) {
        if (absolute.back() != u'/') absolute += u'/';
        absolute += path;
    }
    return absolute;
}

}  // namespace posix
