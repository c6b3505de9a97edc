// Program versions and the date until which each may be used, as the operator sets them.
#pragma once

#include "db/connection_pool.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace service {

struct VersionEntry {
    std::string version;
    std::optional<std::string> usableUntil; // nothing: no end date
};

class VersionTable {
public:
    explicit VersionTable(ConnectionPool &pool);

    // Parses "VERSION=DATE" or "VERSION=null".
    static std::optional<VersionEntry> parse(const std::string &text);

    void replace(const std::vector<VersionEntry> &entries);
    std::vector<VersionEntry> list();

private:
    ConnectionPool &pool_;
};

} // namespace service
