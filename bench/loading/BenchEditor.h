// The editor that the benchmark's panel talks to: it answers the messages a
// press sends and notes when the text arrives, without keeping it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace bench {

class BenchEditor {
public:
    // Installs itself behind EditorGateway with handles of its own; the
    // configuration folder is the one the panel's settings file goes to.
    BenchEditor(std::u16string configFolder, std::uint32_t codePage);

    struct Insertion {
        std::chrono::steady_clock::time_point at;
        std::size_t bytes;
        bool terminated;
    };
    // The last insertion since Reset, if any.
    const std::optional<Insertion>& Inserted() const { return inserted_; }
    void Reset() { inserted_.reset(); }

private:
    std::u16string configFolder_;
    std::uint32_t codePage_;
    std::optional<Insertion> inserted_;
};

}  // namespace bench
