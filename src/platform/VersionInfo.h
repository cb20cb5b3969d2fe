// A file's version resource: its translation table and its string tables.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Service.h"

namespace platform {

class VersionResource {
public:
    virtual ~VersionResource() = default;
    // The translation table's entries as string-table keys ("000004B0"), in order.
    virtual std::vector<std::u16string> Translations() const = 0;
    // One entry of one string table; nullopt when the table or the entry is missing.
    virtual std::optional<std::u16string> String(const std::u16string& table, const std::u16string& name) const = 0;
};

class VersionInfo {
public:
    virtual ~VersionInfo() = default;
    // The version resource of the file at path (made absolute first), or null
    // when the file has none; throws FileError when there is no such file.
    virtual std::unique_ptr<VersionResource> Read(const std::u16string& path) const = 0;
};

inline const VersionInfo& VersionInformation() { return Service<VersionInfo>::Get(); }

}  // namespace platform
