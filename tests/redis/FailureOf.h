// A call's failure as "Kind: message" text, for tests to compare.
#pragma once

#include <string>

#include "base/Failure.h"

namespace redis_test {

// What the call threw, as "Kind: message"; "(none)" when it did not throw.
template <class Call>
std::string FailureOf(Call&& call) {
    try {
        call();
        return "(none)";
    } catch (const base::Failure& e) {
        return std::string(e.KindName()) + ": " + e.what();
    }
}

}  // namespace redis_test
