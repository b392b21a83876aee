/*
 * Wraps the SQLite C API in a move-only connection (Database) and prepared statement (Statement),
 * and turns every result code that is not a success into a common::Failure through check.
 * openExisting opens an existing file for reading and writing, sets the busy wait and switches on
 * extended result codes. prepare hands the raw handle and a copy of the path to a Statement, which
 * binds Values, steps through rows and reads columns back as Values. Because the Statement keeps
 * its own copy of the path, its errors name the file without reaching back to the Database.
 */
#include "database.h"

#include "common/errors.h"
#include "common/messages.h"

#include <sqlite3.h>

#include <cmath>
#include <utility>

namespace catalogue {

namespace {

// Compares only the low byte, the primary code, because extended codes are on after openExisting:
// SQLITE_IOERR_READ, for example, masks to SQLITE_IOERR. nullptr means there is no user text for
// the code, and callers then fall back to SQLite's own message.
const char* reasonOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_READONLY:
        return messages::kDatabaseReadOnly;
    case SQLITE_FULL:
        return messages::kDatabaseFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return messages::kDatabaseCorrupt;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return messages::kDatabaseIoError;
    default:
        return nullptr;
    }
}

// Busy and locked both count as another program's lock. The check is done on the primary code, so
// the extended variants of either land here as well.
bool isLock(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// The text of a lock held by another program: the file in use, never a damaged one.
std::string inUseText(std::string_view path) {
    return path.empty() ? messages::catalogueOperationFailed(messages::kDatabaseLocked)
                        : messages::catalogueInUse(path);
}

// -2^63 and 2^63, both exactly representable as doubles.
constexpr double kLowestInt64 = -9223372036854775808.0;
// This bound is exclusive, since 2^63 is one past INT64_MAX. The lower bound is inclusive, because
// -2^63 is INT64_MIN itself.
constexpr double kBeyondInt64 = 9223372036854775808.0;

} // namespace

void check(int rc, sqlite3* db, std::string_view path) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) {
        return;
    }
    // The lock test comes before the reason lookup, so that a busy file always becomes
    // DatabaseInUse and never a generic failure.
    if (isLock(rc)) {
        throw DatabaseInUse(inUseText(path));
    }
    const char* reason = reasonOf(rc);
    // A stock reason comes first. Otherwise the connection's latest error message is used, which
    // belongs to rc when check runs straight after the failing call. Without a handle, SQLite's
    // fixed text for the code is used instead.
    std::string text = reason != nullptr ? reason : (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    throw common::Failure(messages::catalogueOperationFailed(text));
}

Database Database::openExisting(const std::string& path, std::chrono::milliseconds busyTimeout) {
    sqlite3* db = nullptr;
    // The flags leave out SQLITE_OPEN_CREATE, so a missing file fails here instead of being
    // created.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        if (isLock(rc)) {
            // SQLite can hand back a handle even when opening fails, so the handle is closed on
            // both error paths before throwing.
            sqlite3_close(db);
            throw DatabaseInUse(inUseText(path));
        }
        const char* reason = reasonOf(rc);
        std::string text = reason != nullptr ? reason : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw common::Failure(messages::catalogueUnreadable(path, text));
    }
    // Opening reads nothing yet: the wait is in place before the first statement touches the file.
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    // With extended codes on, every later rc carries extra bits, which is why reasonOf and isLock
    // mask to the low byte.
    sqlite3_extended_result_codes(db, 1);
    return Database(db, path);
}

// Leaves the source with a null handle, so its destructor closes nothing.
Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // Closes this object's own connection first, so it is not leaked when the other handle
        // takes its place.
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Database::~Database() {
    close();
}

void Database::close() {
    if (m_db != nullptr) {
        // close_v2 does not fail on statements that are still prepared; it defers the actual close
        // until they are finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
    // The message is freed unread, because check rebuilds the text from sqlite3_errmsg, which
    // still holds the same error.
    sqlite3_free(error);
    check(rc, m_db, m_path);
}

Statement Database::prepare(std::string_view sql) {
    return Statement(*this, sql);
}

std::int64_t Database::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(m_db);
}

Statement::Statement(const Database& db, std::string_view sql) : m_db(db.handle()), m_path(db.path()) {
    // The explicit length lets the view omit a terminating NUL. Only the first statement in sql is
    // prepared, since the tail pointer is ignored.
    check(sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr), m_db, m_path);
}

// The source keeps a null m_stmt, and finalizing a null statement is a no-op.
Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_path(std::move(other.m_path)), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, index, *number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the Value may go away after bind
        // returns. The explicit size keeps any embedded NUL bytes.
        rc = sqlite3_bind_text(m_stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_null(m_stmt, index);
    }
    check(rc, m_db, m_path);
}

void Statement::bind(std::string_view name, const Value& value) {
    const std::string parameter(name);
    // The name must carry its prefix, for example ":Param1". SQLite returns index 0 when the
    // statement has no such parameter.
    const int index = sqlite3_bind_parameter_index(m_stmt, parameter.c_str());
    if (index == 0) {
        throw common::Failure(messages::catalogueOperationFailed("statement has no parameter " + parameter));
    }
    bind(index, value);
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_stmt);
}

bool Statement::step() {
    // SQLITE_ROW gives true and SQLITE_DONE gives false; every other code throws through check.
    const int rc = sqlite3_step(m_stmt);
    check(rc, m_db, m_path);
    return rc == SQLITE_ROW;
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::string Statement::columnName(int column) const {
    return sqlite3_column_name(m_stmt, column);
}

Value Statement::column(int column) const {
    const int type = sqlite3_column_type(m_stmt, column);
    if (type == SQLITE_INTEGER) {
        return std::int64_t{sqlite3_column_int64(m_stmt, column)};
    }
    if (type == SQLITE_NULL) {
        return std::monostate{};
    }
    if (type == SQLITE_FLOAT) {
        const double number = sqlite3_column_double(m_stmt, column);
        // Traced cases: 3.0 returns 3, while 2.5 and NaN fail the test. 9.3e18 is at or above
        // kBeyondInt64, so it fails too. Every case that fails here falls through to the text read
        // below.
        if (std::isfinite(number) && number == std::trunc(number) && number >= kLowestInt64 && number < kBeyondInt64) {
            return static_cast<std::int64_t>(number);
        }
        // Any other REAL goes on as SQLite's own rendering of it ("2.5", "1.0e+300"), asked for below.
    }
    // The text is fetched before its byte count, so the count describes the converted text. A null
    // pointer reads as the empty text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
}

} // namespace catalogue
