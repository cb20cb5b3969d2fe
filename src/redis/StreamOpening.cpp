#include "redis/StreamOpening.h"

#include "platform/Service.h"
#include "redis/Connection.h"
#include "redis/Tls.h"
#include "redis/TunnelStream.h"

namespace redis {

std::unique_ptr<Transport> OpenStream(const ConnectionSettings& settings, TransportFactory& factory,
                                      Clock::time_point deadline) {
    // TLS is checked first: without it nothing may reach the server, the proxy included.
    TlsProvider* tls = nullptr;
    if (settings.tls) {
        if (!platform::Service<TlsProvider>::Installed())
            throw TlsError("TLS is not available on this system; nothing was sent");
        tls = &platform::Service<TlsProvider>::Get();
    }
    const TransportOptions options{settings.keepAliveSeconds};
    std::unique_ptr<Transport> stream =
        settings.tunnel ? ConnectThroughProxy(*settings.tunnel, settings.endpoint, factory, options, deadline)
                        : factory.Connect(settings.endpoint, options, deadline);
    if (tls) stream = tls->Secure(std::move(stream), *settings.tls, deadline);
    return stream;
}

}  // namespace redis
