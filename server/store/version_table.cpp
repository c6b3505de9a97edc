/*
 * Turns version options into entries and keeps them in the `versions` table, which is replaced as
 * a whole rather than edited row by row. parse() needs no database; replace() and list() each take
 * a connection from the pool for the length of the call. An empty `usableUntil` and a NULL in the
 * usable_until column stand for each other in both directions.
 */
#include "store/version_table.h"

#include "db/transaction.h"

namespace service {

VersionTable::VersionTable(ConnectionPool &pool) : pool_(pool) {}

std::optional<VersionEntry> VersionTable::parse(const std::string &text)
{
    // The first '=' splits the text and both sides must be non-empty: "1.9=null" gives version 1.9
    // without an end date, while "=null" and "1.9=" give nothing.
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        return std::nullopt;
    }
    VersionEntry entry;
    entry.version = text.substr(0, equals);
    const std::string date = text.substr(equals + 1);
    if (date != "null") {
        entry.usableUntil = date;
    }
    return entry;
}

void VersionTable::replace(const std::vector<VersionEntry> &entries)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // Instances that start together with the option replace the table one after the other.
    transaction.lock("versions");
    // Everything goes before the inserts, so an empty `entries` leaves an empty table.
    db->prepare("DELETE FROM versions").run();
    for (const auto &entry : entries) {
        auto insert = db->prepare("INSERT INTO versions(version, usable_until) VALUES(?, ?)");
        insert.bind(1, entry.version);
        if (entry.usableUntil) {
            insert.bind(2, *entry.usableUntil);
        } else {
            insert.bindNull(2);
        }
        insert.run();
    }
    transaction.commit();
}

std::vector<VersionEntry> VersionTable::list()
{
    auto db = pool_.acquire();
    auto query = db->prepare("SELECT version, usable_until FROM versions ORDER BY position");
    std::vector<VersionEntry> entries;
    while (query.step()) {
        entries.push_back(VersionEntry{query.text(0), query.optionalText(1)});
    }
    return entries;
}

} // namespace service
