// Wine's own floor for a listing, and the ways a reader thread can wait for a
// reply under it: round trips on one Winsock connection to the server at
// 127.0.0.1:PORT, one request at a time, each reply read before the next
// request goes, as the listing asks (MEMORY USAGE then PEXPIRETIME per key).
//   wine-floor PORT KEY COUNT      prints name=value figures on one line:
//     blocking_us   a blocking socket, send then recv (the floor)
//     select_us     a non-blocking socket, select before each recv
//     overlapped_us an overlapped WSARecv waited for on its event
//     thread_us     a reader thread on a blocking recv handing each reply to
//                   the requesting thread through an event
//     posted_us     a reader thread on a blocking recv posting each reply to a
//                   window of the requesting thread, a thread with a window on
//                   the screen that runs a message loop and sends the next
//                   request from it: the shape of a listing in the editor
//     asyncselect_us the same loop, the socket itself posting to the window
//                   when a reply is there (WSAAsyncSelect) and the loop's
//                   thread receiving it: one wake per reply instead of two
//     shutdown_wakes, closesocket_wakes: 1 when that call, from another
//                   thread, ends a recv blocked on the socket
#include <windows.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

SOCKET Connect(int port, bool blocking) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "wine-floor: cannot connect to port %d\n", port);
        std::exit(1);
    }
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    u_long mode = blocking ? 0 : 1;
    ::ioctlsocket(s, FIONBIO, &mode);
    return s;
}

std::string Command(const std::vector<std::string>& words) {
    std::string out;
    out.append("*").append(std::to_string(words.size())).append("\r\n");
    for (const std::string& word : words)
        out.append("$").append(std::to_string(word.size())).append("\r\n").append(word).append("\r\n");
    return out;
}

// One reply line (integer replies) read; the reads are what is timed.
template <class Read>
void ReadLine(Read read) {
    char buffer[256] = {};
    for (;;) {
        const int n = read(buffer, sizeof buffer);
        if (n <= 0) std::exit(1);
        if (buffer[n - 1] == '\n') return;
    }
}

template <class Read>
double PerKey(SOCKET s, const std::string& key, int count, Read read) {
    const std::string memory = Command({"MEMORY", "USAGE", key});
    const std::string expiry = Command({"PEXPIRETIME", key});
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        ::send(s, memory.data(), static_cast<int>(memory.size()), 0);
        ReadLine(read);
        ::send(s, expiry.data(), static_cast<int>(expiry.size()), 0);
        ReadLine(read);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

double Blocking(int port, const std::string& key, int count) {
    const SOCKET s = Connect(port, true);
    const double us = PerKey(s, key, count, [s](char* b, int n) { return ::recv(s, b, n, 0); });
    ::closesocket(s);
    return us;
}

double Select(int port, const std::string& key, int count) {
    const SOCKET s = Connect(port, false);
    const double us = PerKey(s, key, count, [s](char* b, int n) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(s, &ready);
        timeval slice{0, 100000};
        while (::select(0, &ready, nullptr, nullptr, &slice) == 0) FD_SET(s, &ready);
        return ::recv(s, b, n, 0);
    });
    ::closesocket(s);
    return us;
}

double Overlapped(int port, const std::string& key, int count) {
    const SOCKET s = Connect(port, false);
    WSAOVERLAPPED overlapped{};
    overlapped.hEvent = ::WSACreateEvent();
    const double us = PerKey(s, key, count, [&](char* b, int n) {
        WSABUF buffer{static_cast<ULONG>(n), b};
        DWORD received = 0, flags = 0;
        ::WSAResetEvent(overlapped.hEvent);
        if (::WSARecv(s, &buffer, 1, &received, &flags, &overlapped, nullptr) == 0) return static_cast<int>(received);
        if (::WSAGetLastError() != WSA_IO_PENDING) return -1;
        if (!::WSAGetOverlappedResult(s, &overlapped, &received, TRUE, &flags)) return -1;
        return static_cast<int>(received);
    });
    ::WSACloseEvent(overlapped.hEvent);
    ::closesocket(s);
    return us;
}

// A reader thread on a blocking recv signals each complete line.
double Threaded(int port, const std::string& key, int count) {
    const SOCKET s = Connect(port, true);
    const HANDLE line = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread reader([&] {
        char buffer[256];
        for (;;) {
            const int n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            if (buffer[n - 1] == '\n') ::SetEvent(line);
        }
    });
    const double us = PerKey(s, key, count, [&](char* b, int) {
        ::WaitForSingleObject(line, INFINITE);
        b[0] = '\n';
        return 1;
    });
    ::shutdown(s, SD_BOTH);
    reader.join();
    ::closesocket(s);
    ::CloseHandle(line);
    return us;
}

constexpr UINT kReplyMessage = WM_APP + 1;

// A message-only window for the replies, and a shown window beside it: the
// editor's UI thread has windows on the screen, whose thread waits for the X
// server's events too.
struct LoopWindows {
    LoopWindows() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"WineFloorWindow";
        RegisterClassW(&wc);
        replies = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        shown = CreateWindowW(wc.lpszClassName, L"wine-floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, wc.hInstance, nullptr);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    ~LoopWindows() {
        DestroyWindow(shown);
        DestroyWindow(replies);
    }
    HWND replies, shown;
};

// Sends the two requests of each key from a message loop, the next on each
// message that says a reply came; `onMessage` reads what it needs and says
// whether a whole reply is in.
template <class OnMessage>
double FromMessageLoop(SOCKET s, const std::string& key, int count, OnMessage onMessage) {
    const std::string requests[] = {Command({"MEMORY", "USAGE", key}), Command({"PEXPIRETIME", key})};
    const auto start = Clock::now();
    int sent = 0;
    ::send(s, requests[0].data(), static_cast<int>(requests[0].size()), 0);
    MSG msg;
    while (sent < 2 * count && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message != kReplyMessage || !onMessage()) {
            DispatchMessageW(&msg);
            continue;
        }
        if (++sent < 2 * count) {
            const std::string& next = requests[sent % 2];
            ::send(s, next.data(), static_cast<int>(next.size()), 0);
        }
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

double Posted(int port, const std::string& key, int count) {
    const SOCKET s = Connect(port, true);
    const LoopWindows windows;
    std::thread reader([&] {
        char buffer[256];
        for (;;) {
            const int n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            if (buffer[n - 1] == '\n') ::PostMessageW(windows.replies, kReplyMessage, 0, 0);
        }
    });
    const double us = FromMessageLoop(s, key, count, [] { return true; });
    ::shutdown(s, SD_BOTH);
    reader.join();
    ::closesocket(s);
    return us;
}

double AsyncSelect(int port, const std::string& key, int count) {
    const SOCKET s = Connect(port, false);
    const LoopWindows windows;
    ::WSAAsyncSelect(s, windows.replies, kReplyMessage, FD_READ | FD_CLOSE);
    const double us = FromMessageLoop(s, key, count, [s] {
        char buffer[256];
        const int n = ::recv(s, buffer, sizeof buffer, 0);
        return n > 0 && buffer[n - 1] == '\n';
    });
    ::WSAAsyncSelect(s, windows.replies, 0, 0);
    ::closesocket(s);
    return us;
}

// Whether ending the socket from another thread returns a recv blocked on it.
int Wakes(int port, bool close) {
    const SOCKET s = Connect(port, true);
    std::atomic<bool> returned = false;
    std::thread reader([&] {
        char buffer[16];
        ::recv(s, buffer, sizeof buffer, 0);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (close) {
        ::closesocket(s);
    } else {
        ::shutdown(s, SD_BOTH);
    }
    for (int i = 0; i < 200 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool woke = returned;
    if (!woke) {
        reader.detach();  // still blocked: the figure says so
    } else {
        reader.join();
    }
    if (!close) ::closesocket(s);
    return woke ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wine-floor PORT KEY COUNT\n");
        return 2;
    }
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const int port = std::atoi(argv[1]);
    const std::string key = argv[2];
    const int count = std::atoi(argv[3]);
    Blocking(port, key, count / 10 + 1);  // warm
    std::printf(
        "blocking_us=%.1f select_us=%.1f overlapped_us=%.1f thread_us=%.1f posted_us=%.1f asyncselect_us=%.1f "
        "shutdown_wakes=%d closesocket_wakes=%d\n",
        Blocking(port, key, count), Select(port, key, count), Overlapped(port, key, count), Threaded(port, key, count),
        Posted(port, key, count), AsyncSelect(port, key, count), Wakes(port, false), Wakes(port, true));
    std::fflush(stdout);
    std::_Exit(0);
}
