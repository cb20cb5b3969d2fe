#include "redis/TunnelStream.h"

#include <cctype>
#include <string>
#include <string_view>

#include "redis/RedisErrors.h"

namespace redis {

namespace {

// A proxy's answer head is a few hundred bytes; more is no proxy we can talk to.
constexpr std::size_t maxHeadLength = 16 * 1024;
constexpr std::size_t maxQuotedLength = 200;

std::string Base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               (left > 1 ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += left > 1 ? digits[group >> 6 & 63] : '=';
        out += left > 2 ? digits[group & 63] : '=';
    }
    return out;
}

// A host name goes into the request line as it stands: nothing in it may end
// the line or start another header.
bool FitsRequestLine(std::string_view host) {
    for (const char c : host)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return !host.empty();
}

void MaskAll(std::string& text, std::string_view secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 5))
        text.replace(at, secret.size(), "*****");
}

// The proxy's status line as a message may quote it: short, printable, and
// without the credentials, whatever the proxy echoed.
std::string Quotable(std::string line, const std::string& credentials) {
    MaskAll(line, Base64(credentials));
    MaskAll(line, credentials);
    if (const std::size_t colon = credentials.find(':'); colon != std::string::npos)
        MaskAll(line, std::string_view(credentials).substr(colon + 1));
    if (line.size() > maxQuotedLength) line = line.substr(0, maxQuotedLength) + "...";
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return line;
}

// Reads the answer's head up to its empty line, one byte at a time: whatever
// follows it is the tunnel's, and the server may speak first.
std::string ReadHead(Transport& stream, Clock::time_point deadline, bool& ended) {
    std::string head;
    ended = false;
    while (!head.ends_with("\r\n\r\n")) {
        if (head.size() >= maxHeadLength) throw ServerConnectionError("its answer is too long");
        char byte = 0;
        if (stream.Receive(&byte, 1, deadline) == 0) {
            ended = true;
            break;
        }
        head += byte;
    }
    return head;
}

// "HTTP/1.1 200 Connection established" is 2xx.
bool IsSuccess(std::string_view statusLine) {
    if (!statusLine.starts_with("HTTP/")) return false;
    const std::size_t space = statusLine.find(' ');
    return space != std::string_view::npos && statusLine.size() >= space + 4 && statusLine[space + 1] == '2' &&
           std::isdigit(static_cast<unsigned char>(statusLine[space + 2])) &&
           std::isdigit(static_cast<unsigned char>(statusLine[space + 3]));
}

}  // namespace

std::unique_ptr<Transport> ConnectThroughProxy(const HttpProxy& proxy, const Endpoint& target,
                                               TransportFactory& factory, const TransportOptions& options,
                                               Clock::time_point deadline) {
    const std::string proxyName = "the HTTP proxy " + proxy.endpoint.ToString();
    if (target.kind == EndpointKind::Socket)
        throw ServerConnectionError("a local socket cannot be reached through " + proxyName);
    if (!FitsRequestLine(target.host)) throw ServerConnectionError("the host name cannot be sent to " + proxyName);

    std::unique_ptr<Transport> stream;
    try {
        stream = factory.Connect(proxy.endpoint, options, deadline);
    } catch (const ServerConnectionError& e) {
        throw ServerConnectionError(proxyName + " cannot be reached: " + e.what());
    }
    const std::string authority = target.ToString();
    std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (!proxy.credentials.empty()) request += "Proxy-Authorization: Basic " + Base64(proxy.credentials) + "\r\n";
    request += "\r\n";

    std::string head;
    bool ended = false;
    try {
        stream->Send(request, deadline);
        head = ReadHead(*stream, deadline, ended);
    } catch (const ServerTimeoutError&) {
        throw ServerConnectionError(proxyName + " did not answer within the connect time-out");
    } catch (const ServerConnectionError& e) {
        throw ServerConnectionError(proxyName + ": " + e.what());
    }
    const std::size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string::npos)
        throw ServerConnectionError(proxyName + " closed the connection without answering");
    const std::string statusLine = head.substr(0, lineEnd);
    if (!IsSuccess(statusLine))
        throw ServerConnectionError(proxyName + " refused the tunnel: " + Quotable(statusLine, proxy.credentials));
    if (ended) throw ServerConnectionError(proxyName + " closed the tunnel as it opened it");
    return stream;
}

}  // namespace redis
