// What each connection of a session is opened with, from the configuration.
#pragma once

#include "redis/Connection.h"
#include "redis/ConnectionConfiguration.h"

namespace redis {

// The settings of a connection to endpoint (its port filled in): credentials,
// name, protocol, database, renames, TLS and the tunnel as the text gives them.
ConnectionSettings SettingsFor(const ConnectionConfiguration& configuration, const Endpoint& endpoint);

}  // namespace redis
