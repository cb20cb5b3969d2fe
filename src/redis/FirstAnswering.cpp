#include "redis/FirstAnswering.h"

#include <string>

#include "redis/RedisErrors.h"

namespace redis {

std::unique_ptr<Transport> ConnectFirstAnswering(const std::vector<AddressAttempt>& attempts,
                                                 Clock::time_point deadline, const std::stop_token& stop) {
    std::string lastError = "no address";
    for (const AddressAttempt& attempt : attempts) {
        try {
            return attempt();
        } catch (const ServerConnectionError& e) {
            lastError = e.what();
            if (Clock::now() >= deadline || stop.stop_requested()) break;
        }
    }
    throw ServerConnectionError(lastError);
}

}  // namespace redis
