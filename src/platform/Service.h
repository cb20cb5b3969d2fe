// One installed implementation per operating-system service: the Windows DLL
// installs its back ends when it loads, native programs and tests install theirs.
#pragma once

#include <stdexcept>

namespace platform {

template <class Interface>
class Service {
public:
    static Interface& Get() {
        if (current_ == nullptr) throw std::logic_error("platform service used before it was installed");
        return *current_;
    }
    static bool Installed() noexcept { return current_ != nullptr; }
    // Returns the implementation it replaces.
    static Interface* Install(Interface* implementation) noexcept {
        Interface* previous = current_;
        current_ = implementation;
        return previous;
    }

private:
    static inline Interface* current_ = nullptr;
};

// Installs an implementation for one scope (tests) and puts the previous one back.
template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface& implementation) : previous_(Service<Interface>::Install(&implementation)) {}
    ~ScopedService() { Service<Interface>::Install(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* previous_;
};

}  // namespace platform
