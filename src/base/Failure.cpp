#include "base/Failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace base {

std::string KindNameOf(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Failure*>(&error)) return ours->KindName();
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

std::string FullText(const std::exception& error) {
    std::string text = KindNameOf(error);
    const std::string message = error.what();
    if (!message.empty()) text += ": " + message;
    if (const auto* ours = dynamic_cast<const Failure*>(&error); ours && ours->Inner()) {
        text += " ---> " + FullText(ours->Inner());
        text += "\r\n   --- End of inner error ---";
    }
    return text;
}

std::string FullText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return FullText(e);
    } catch (...) {
        return "UnknownError";
    }
}

}  // namespace base
