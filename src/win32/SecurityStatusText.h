// The system's own sentence for a security or certificate status code
// (SEC_E_..., CERT_E_..., CRYPT_E_...), with the code in hex so that it can be
// looked up where the system has no text for it.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

std::string SecurityStatusText(std::int32_t status);

}  // namespace win32
