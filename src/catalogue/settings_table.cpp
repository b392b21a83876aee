/*
 * Reads and writes name/value pairs in the optional SZTable. readSettings first looks the table up
 * in sqlite_master, so a catalogue without it reads as empty and nothing is written. saveSettings
 * creates the table and replaces every pair inside one BEGIN IMMEDIATE transaction, rolling back
 * on any exception.
 */
#include "settings_table.h"

namespace catalogue {

namespace {

bool hasSettingsTable(Database& db) {
    Statement query = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'SZTable'");
    return query.step();
}

// NULL gives the empty text, and an integer value, including a whole REAL turned into an integer
// by column, gives its decimal text.
std::string textOf(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    return std::string();
}

} // namespace

std::map<std::string, std::string> readSettings(Database& db) {
    std::map<std::string, std::string> values;
    if (!hasSettingsTable(db)) {
        return values;
    }
    Statement query = db.prepare("SELECT SZMC, SZZ FROM SZTable");
    while (query.step()) {
        values[textOf(query.column(0))] = textOf(query.column(1));
    }
    return values;
}

void saveSettings(Database& db, const std::map<std::string, std::string>& values) {
    // IMMEDIATE takes the write lock at the start, so a lock conflict surfaces as DatabaseInUse
    // before any change is made.
    db.exec("BEGIN IMMEDIATE");
    try {
        db.exec("CREATE TABLE IF NOT EXISTS SZTable (SZMC TEXT PRIMARY KEY NOT NULL, SZZ TEXT NOT NULL)");
        for (const auto& [name, value] : values) {
            // SZMC is the primary key, so a row with the same name is replaced and rows with other
            // names stay.
            Statement insert = db.prepare("INSERT OR REPLACE INTO SZTable (SZMC, SZZ) VALUES (?, ?)");
            insert.bind(1, Value(name));
            insert.bind(2, Value(value));
            insert.step();
        }
        db.exec("COMMIT");
    } catch (...) {
        try {
            // An error from the rollback is swallowed, so the original exception is the one that
            // propagates.
            db.exec("ROLLBACK");
        } catch (...) {
            // The transaction ends with the connection; the first failure is the one to tell.
        }
        throw;
    }
}

} // namespace catalogue
