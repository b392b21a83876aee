#pragma once

#include "database.h"

#include <map>
#include <string>

// Settings kept in the catalogue file, so that an office sharing one catalogue shares them: a table
// of its own, SZTable, a name (SZMC) and a value (SZZ) per row. The four tables of the catalogue are
// not touched. A catalogue without the table (every file made before it) has no stored settings.
namespace catalogue {

inline constexpr const char* kSettingsTable = "SZTable";

// The stored names and values; empty when the table is not there. Reads only: opening a catalogue
// never writes to it.
std::map<std::string, std::string> readSettings(Database& db);

// Stores each name with its value (replacing a stored value of that name, keeping the other names),
// creating the table first when it is not there; all in one transaction, so that a failure stores
// nothing. Database failures are common::Failure (DatabaseInUse for a lock).
void saveSettings(Database& db, const std::map<std::string, std::string>& values);

} // namespace catalogue
