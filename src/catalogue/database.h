#pragma once

#include "common/errors.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace catalogue {

// A field value as the catalogue holds it: nothing (NULL), a whole number or a text.
using Value = std::variant<std::monostate, std::int64_t, std::string>;

// How long an operation waits for another program's lock on the file to go before it gives up.
inline constexpr std::chrono::milliseconds kDefaultBusyTimeout{3000};

// Another program holds the file locked beyond the busy timeout (SQLITE_BUSY, SQLITE_LOCKED). The text
// names the file and asks the user to try again; it is no sign of a damaged file.
class DatabaseInUse : public common::Failure {
public:
    using Failure::Failure;
};

// Turns an SQLite result code into a common::Failure whose text says, in the user's terms, what
// went wrong (read-only file, full disk, ...); a lock held by another program is DatabaseInUse with
// a text naming `path` (the generic locked text when `path` is empty). Codes that mean success pass.
void check(int rc, sqlite3* db, std::string_view path = {});

class Statement;

// One SQLite connection. Move-only; closes the connection when destroyed.
class Database {
public:
    // Opens an existing database file for reading and writing; never creates one. Throws
    // common::Failure (with `path` in the text) when SQLite cannot open it. Every read and write of
    // the connection waits up to `busyTimeout` for another program's lock; the wait is set before
    // anything is read from the file.
    static Database openExisting(const std::string& path, std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const { return m_db != nullptr; }
    void close();
    // Runs statements that return no rows.
    void exec(const std::string& sql);
    Statement prepare(std::string_view sql);
    std::int64_t lastInsertRowid() const;
    sqlite3* handle() const { return m_db; }
    // The file as it was given to openExisting; the texts of a locked file name it.
    const std::string& path() const { return m_path; }

private:
    Database(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}
    sqlite3* m_db = nullptr;
    std::string m_path;
};

// A prepared statement of a Database. Move-only.
class Statement {
public:
    Statement(const Database& db, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds a value to the parameter at 1-based `index`, or to the named parameter (":Param1").
    void bind(int index, const Value& value);
    void bind(std::string_view name, const Value& value);
    int parameterCount() const;
    // Executes up to the next row; false when the statement is done.
    bool step();
    int columnCount() const;
    std::string columnName(int column) const;
    // A column of the current row. A REAL that is a whole number within the 64-bit range is that
    // number; any other REAL (2.5, 1e300, Inf) is its text as SQLite writes it, so that it is never
    // truncated or converted out of range.
    Value column(int column) const;

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace catalogue
