// The failure kinds of the Redis client. None of the first three is a kind of
// another; a server time-out is a kind of the general time-out.
#pragma once

#include "base/Failure.h"

namespace redis {

CORVANE_FAILURE_KIND(ConfigurationError, base::Failure);
CORVANE_FAILURE_KIND(ServerConnectionError, base::Failure);
CORVANE_FAILURE_KIND(ServerReplyError, base::Failure);
CORVANE_FAILURE_KIND(ServerTimeoutError, base::TimeoutError);

}  // namespace redis
