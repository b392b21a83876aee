/*
 * Opens an existing SQLite catalogue only after its header and every expected table and field have
 * been checked, then serves its rows through dataset-style cursors. Query runs free SQL with named
 * parameters and copies the whole result into memory when opened. Table keeps one catalogue
 * table's rows in key order, with an optional field-equals-integer filter, a current row, and an
 * insert/edit buffer that post() writes to the database and then mirrors into the cached rows. TDM
 * owns the database, one shared Query and four Tables; its read methods reuse that Query, and each
 * call closes it again before returning.
 */
#include "data_module.h"

#include "statements.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/platform.h"
#include "common/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>

namespace catalogue {

namespace {

// Integers are written in decimal and texts are returned unchanged; any other kind of Value gives
// an empty string.
std::string textOf(const Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return {};
}

// Text is trimmed and may carry one leading minus. At most 18 digits are accepted, which keeps
// result * 10 + digit inside int64, since 10^18 - 1 < 2^63. For example, " -42 " gives -42. A
// Value that is neither integer nor text counts as 0, not as nullopt.
std::optional<std::int64_t> integerOf(const Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return *number;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        const std::string_view digits = common::trimmedView(*text);
        bool negative = !digits.empty() && digits.front() == '-';
        const std::string_view magnitude = negative ? digits.substr(1) : digits;
        if (!common::isAsciiDigits(magnitude) || magnitude.size() > 18) {
            return std::nullopt;
        }
        std::int64_t result = 0;
        for (char c : magnitude) {
            result = result * 10 + (c - '0');
        }
        return negative ? -result : result;
    }
    return 0;
}

// Values of a locate or a filter: whole numbers compare as numbers, texts without regard to case.
bool sameValue(const Value& stored, const Value& wanted, FieldType type) {
    // When either side yields no integer, the values are unequal, even if their texts are
    // identical.
    if (type == FieldType::Integer) {
        const auto a = integerOf(stored);
        const auto b = integerOf(wanted);
        return a && b && *a == *b;
    }
    return common::equalsIgnoringCase(textOf(stored), textOf(wanted));
}

// Splits on ';' and keeps empty pieces: "a;;b" gives "a", "", "b". "a;" gives only "a", because
// the loop ends once the remainder is empty. An empty string gives no parts at all.
std::vector<std::string_view> splitFieldNames(std::string_view names) {
    std::vector<std::string_view> parts;
    while (!names.empty()) {
        const std::size_t semicolon = names.find(';');
        parts.push_back(names.substr(0, semicolon));
        if (semicolon == std::string_view::npos) {
            break;
        }
        names.remove_prefix(semicolon + 1);
    }
    return parts;
}

// The checks made before SQLite is given the file, so that a foreign file is never touched.
Database openCheckedFile(const std::string& path, std::chrono::milliseconds busyTimeout) {
    // The error code only stops status() from throwing; a path whose status cannot be read has an
    // unknown type, so it is reported as missing.
    std::error_code error;
    const std::filesystem::path file = common::platform::pathOf(path);
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) {
        throw common::Failure(messages::catalogueMissing(path));
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw common::Failure(messages::catalogueNotSqlite(path));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw common::Failure(messages::catalogueUnreadable(path, messages::kNoReadPermission));
    }
    // The Access test requires all 20 bytes to have been read, although it compares only bytes 4
    // to 18.
    std::array<char, 20> head{};
    in.read(head.data(), head.size());
    const auto size = static_cast<std::size_t>(in.gcount());
    // Jet 3/4 and ACE databases carry their signature at byte 4.
    if (size == head.size() && (std::memcmp(head.data() + 4, "Standard Jet DB", 15) == 0 ||
                                std::memcmp(head.data() + 4, "Standard ACE DB", 15) == 0)) {
        throw common::Failure(messages::catalogueIsAccess(path));
    }
    // An empty file is an empty SQLite database (it then lacks the tables); anything else must
    // begin with SQLite's header.
    if (size > 0 && (size < 16 || std::memcmp(head.data(), "SQLite format 3", 16) != 0)) {
        throw common::Failure(messages::catalogueNotSqlite(path));
    }
    return Database::openExisting(path, busyTimeout);
}

void checkTables(Database& db, const std::string& path) {
    for (const TableDef* def : catalogueTableDefs()) {
        std::set<std::string, std::less<>> columns;
        try {
            Statement info = db.prepare(std::string("PRAGMA table_info(") + def->name + ")");
            while (info.step()) {
                columns.insert(common::asciiLower(textOf(info.column(1))));
            }
        } catch (const DatabaseInUse&) {
            // A healthy file that another program keeps locked: it says so, and nothing else.
            throw;
        } catch (const common::Failure&) {
            throw common::Failure(messages::catalogueNotSqlite(path));
        }
        if (columns.empty()) {
            throw common::Failure(messages::catalogueLacksTable(path, def->name));
        }
        for (const FieldDef& field : def->fields) {
            if (!columns.contains(common::asciiLower(field.name))) {
                throw common::Failure(messages::catalogueLacksField(path, def->name, field.name));
            }
        }
    }
}

} // namespace

std::string FieldValue::asString() const {
    return textOf(m_value);
}

// When the value carries an origin, the error names its table, field and row code; otherwise only
// the offending text is reported.
std::int64_t FieldValue::asInteger() const {
    if (const auto number = integerOf(m_value)) {
        return *number;
    }
    if (m_origin) {
        throw common::Failure(
            messages::catalogueValueInvalid(m_origin->table, m_origin->field, m_origin->rowCode, textOf(m_value)));
    }
    throw common::Failure(messages::catalogueOperationFailed(messages::notAnInteger(textOf(m_value))));
}

// Gives nullopt both for values that are not whole numbers and for numbers outside the int32
// range, so callers can refuse either case in one test.
std::optional<std::int32_t> FieldValue::toInt32() const {
    const auto number = integerOf(m_value);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*number);
}

// ---- Query

void Query::close() {
    // Only the result is dropped; the SQL and parameters stay, so open() can run the same query
    // again.
    m_active = false;
    m_fieldNames.clear();
    m_rows.clear();
    m_current = 0;
}

void Query::clearSql() {
    m_sql.clear();
    m_parameters.clear();
}

// Each added piece goes on its own line, so pieces need no trailing spaces.
void Query::addSql(std::string_view text) {
    if (!m_sql.empty()) {
        m_sql += '\n';
    }
    m_sql += text;
}

// Setting a name again replaces its value, which keeps one entry per name. Names are stored
// without the colon that open() adds when binding.
void Query::setParameter(std::string_view name, Value value) {
    for (auto& [parameter, stored] : m_parameters) {
        if (parameter == name) {
            stored = std::move(value);
            return;
        }
    }
    m_parameters.emplace_back(std::string(name), std::move(value));
}

// close() comes first, so a prepare or step that throws leaves the query inactive. Every parameter
// is bound as ":name", and all result rows are copied before the query is marked active.
void Query::open() {
    close();
    Statement statement = m_db.prepare(m_sql);
    for (const auto& [name, value] : m_parameters) {
        statement.bind(":" + name, value);
    }
    for (int column = 0; column < statement.columnCount(); ++column) {
        m_fieldNames.push_back(statement.columnName(column));
    }
    while (statement.step()) {
        std::vector<Value> row;
        row.reserve(m_fieldNames.size());
        for (int column = 0; column < statement.columnCount(); ++column) {
            row.push_back(statement.column(column));
        }
        m_rows.push_back(std::move(row));
    }
    m_active = true;
}

int Query::recordCount() const {
    return static_cast<int>(m_rows.size());
}

void Query::first() {
    m_current = 0;
}

// Stops at one past the last row, so eof() stays true and the index never grows further.
void Query::next() {
    if (m_current < m_rows.size()) {
        ++m_current;
    }
}

bool Query::eof() const {
    return m_current >= m_rows.size();
}

// Column names match without regard to case, and the first match wins if names repeat. The
// FieldValue carries no origin, so its asInteger errors take the generic form.
FieldValue Query::fieldByName(std::string_view name) const {
    if (eof()) {
        throw std::logic_error("Query: no current row");
    }
    for (std::size_t i = 0; i < m_fieldNames.size(); ++i) {
        if (common::equalsIgnoringCase(m_fieldNames[i], name)) {
            return FieldValue(m_rows[m_current][i]);
        }
    }
    throw std::logic_error("Query: no field " + std::string(name));
}

// ---- Table

std::size_t Table::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_def.fields.size(); ++i) {
        if (common::equalsIgnoringCase(m_def.fields[i].name, name)) {
            return i;
        }
    }
    throw std::logic_error(std::string(m_def.name) + ": no field " + std::string(name));
}

// Columns are selected in definition order, so the indexes match m_def.fields. A key with no row
// gives an empty vector, which post() treats as nothing to mirror.
std::vector<Value> Table::readRow(std::int64_t key) const {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < m_def.fields.size(); ++i) {
        sql += (i == 0 ? "" : ", ");
        sql += m_def.fields[i].name;
    }
    sql += std::string(" FROM ") + m_def.name + " WHERE " + m_def.key() + " = ?1";
    Statement statement = m_db.prepare(sql);
    statement.bind(1, Value{key});
    std::vector<Value> row;
    if (statement.step()) {
        for (std::size_t i = 0; i < m_def.fields.size(); ++i) {
            row.push_back(statement.column(static_cast<int>(i)));
        }
    }
    return row;
}

// Applies in memory the same field-equals-integer test that reload() puts in its WHERE clause. The
// condition counts only while filtering is switched on.
bool Table::matchesFilter(const std::vector<Value>& row) const {
    if (!m_filtered || !m_filterCondition) {
        return true;
    }
    const auto value = integerOf(row[m_filterCondition->first]);
    return value && *value == m_filterCondition->second;
}

// Rows are gathered into a local vector and moved in only at the end, so a failing statement
// leaves the cached rows untouched. Other code reads column 0 of each cached row as the key. Any
// append or edit in progress is dropped back to browsing.
void Table::reload() {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < m_def.fields.size(); ++i) {
        sql += (i == 0 ? "" : ", ");
        sql += m_def.fields[i].name;
    }
    sql += std::string(" FROM ") + m_def.name;
    if (m_filtered && m_filterCondition) {
        sql += std::string(" WHERE ") + m_def.fields[m_filterCondition->first].name + " = ?1";
    }
    sql += std::string(" ORDER BY ") + m_def.key();
    Statement statement = m_db.prepare(sql);
    if (m_filtered && m_filterCondition) {
        statement.bind(1, Value{m_filterCondition->second});
    }
    std::vector<std::vector<Value>> rows;
    while (statement.step()) {
        std::vector<Value> row;
        row.reserve(m_def.fields.size());
        for (std::size_t i = 0; i < m_def.fields.size(); ++i) {
            row.push_back(statement.column(static_cast<int>(i)));
        }
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    m_current = 0;
    m_state = State::Browse;
}

void Table::open() {
    reload();
    m_active = true;
}

void Table::close() {
    m_rows.clear();
    m_current = 0;
    m_active = false;
    m_state = State::Browse;
}

// Accepts "FIELD = n" or blank text, splitting at the first '='. For example, "NJID = 3" becomes
// the pair (index of NJID, 3). The table reloads only when it is active and filtering is on;
// otherwise the condition waits for setFiltered(true).
void Table::setFilter(std::string_view text) {
    const FilterState previous{m_filter, m_filtered, m_filterCondition};
    m_filter = std::string(text);
    m_filterCondition.reset();
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        const std::string_view field = common::trimmedView(text.substr(0, equals));
        const auto key = integerOf(Value{std::string(common::trimmedView(text.substr(equals + 1)))});
        if (!key) {
            throw std::logic_error("Table filter needs a whole number: " + m_filter);
        }
        m_filterCondition = std::make_pair(fieldIndex(field), *key);
    } else if (!common::isBlank(text)) {
        throw std::logic_error("Table filter not understood: " + m_filter);
    }
    if (m_active && m_filtered) {
        reloadOrRestore(previous);
    }
}

// The table reloads whenever it is active, even if the flag has not changed.
void Table::setFiltered(bool on) {
    const FilterState previous{m_filter, m_filtered, m_filterCondition};
    m_filtered = on;
    if (m_active) {
        reloadOrRestore(previous);
    }
}

// A reload that fails (a locked file) leaves the rows as they were, so the filter must go back too:
// otherwise rows of the old filter would be taken for rows of the new one.
void Table::reloadOrRestore(const FilterState& previous) {
    try {
        reload();
    } catch (...) {
        m_filter = previous.text;
        m_filtered = previous.on;
        m_filterCondition = previous.condition;
        throw;
    }
}

void Table::first() {
    m_current = 0;
}

void Table::next() {
    if (m_current < m_rows.size()) {
        ++m_current;
    }
}

bool Table::eof() const {
    return m_current >= m_rows.size();
}

// The target is clamped to the range 0 to row count. With 5 rows and the cursor at 3, moveBy(10)
// clamps to 5 and then falls back to 4, while moveBy(-10) gives 0. moveBy(0) at eof stays at eof.
void Table::moveBy(int n) {
    const auto target = static_cast<std::int64_t>(m_current) + n;
    m_current = static_cast<std::size_t>(std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(m_rows.size())));
    if (m_current == m_rows.size() && !m_rows.empty() && n > 0) {
        // Moving past the end leaves the last row current, as a dataset cursor does.
        m_current = m_rows.size() - 1;
    }
}

// One-based record number; 0 means there is no current row.
int Table::recNo() const {
    return eof() ? 0 : static_cast<int>(m_current) + 1;
}

// The position is zero-based, unlike recNo(), and the key is read from column 0 of the cached row.
std::optional<std::int64_t> Table::keyAt(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_rows.size()) {
        return std::nullopt;
    }
    return integerOf(m_rows[static_cast<std::size_t>(position)][0]);
}

int Table::recordCount() const {
    return static_cast<int>(m_rows.size());
}

// While inserting or editing, values come from the buffer, so fields not yet assigned after
// append() read as empty Values. The origin carries the row's code-field text for use in error
// messages.
FieldValue Table::fieldByName(std::string_view name) const {
    const std::size_t index = fieldIndex(name);
    if (m_state == State::Browse && eof()) {
        throw std::logic_error(std::string(m_def.name) + ": no current row");
    }
    const std::vector<Value>& row = m_state != State::Browse ? m_buffer : m_rows[m_current];
    return FieldValue(row[index],
                      FieldOrigin{m_def.name, m_def.fields[index].name, textOf(row[fieldIndex(m_def.codeField())])});
}

// Marks the field as assigned, because post() writes only assigned fields.
void Table::setFieldValue(std::string_view name, Value value) {
    if (m_state == State::Browse) {
        throw std::logic_error(std::string(m_def.name) + ": not in append or edit state");
    }
    const std::size_t index = fieldIndex(name);
    m_buffer[index] = std::move(value);
    m_assigned[index] = true;
}

// Searches only the cached rows, which may be filtered. The first row matching every pair becomes
// current, and the cursor is left alone when nothing matches. For example, locate("XXID;NJID", {1,
// 2}) needs both fields to match.
bool Table::locate(std::string_view fieldNames, const std::vector<Value>& values) {
    const std::vector<std::string_view> names = splitFieldNames(fieldNames);
    if (names.size() != values.size()) {
        throw std::logic_error("Table::locate: fields and values differ in number");
    }
    std::vector<std::size_t> indexes;
    for (std::string_view name : names) {
        indexes.push_back(fieldIndex(name));
    }
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        bool all = true;
        for (std::size_t i = 0; i < indexes.size() && all; ++i) {
            all = sameValue(m_rows[row][indexes[i]], values[i], m_def.fields[indexes[i]].type);
        }
        if (all) {
            m_current = row;
            return true;
        }
    }
    return false;
}

// The buffer starts as empty Values, and nothing is marked assigned.
void Table::append() {
    m_state = State::Insert;
    m_buffer.assign(m_def.fields.size(), Value{});
    m_assigned.assign(m_def.fields.size(), false);
}

// The buffer starts as a copy of the current row, but post() writes only fields set after this
// call.
void Table::edit() {
    if (eof()) {
        throw std::logic_error(std::string(m_def.name) + ": no current row to edit");
    }
    m_state = State::Edit;
    m_buffer = m_rows[m_current];
    m_assigned.assign(m_def.fields.size(), false);
}

void Table::cancel() {
    m_state = State::Browse;
    m_buffer.clear();
    m_assigned.clear();
}

// Field 0 is never written: the loop starts at 1, so on insert the database supplies it, and on
// edit it is used only in the WHERE clause. An insert with nothing assigned uses DEFAULT VALUES.
// An edit with nothing assigned runs no statement and leaves the rows unchanged.
void Table::post() {
    if (m_state == State::Browse) {
        return;
    }
    // Whatever happens, the component goes back to browsing; on failure its rows stay as they were.
    const State state = m_state;
    std::vector<Value> buffer = std::move(m_buffer);
    const std::vector<bool> assigned = std::move(m_assigned);
    cancel();

    std::vector<std::size_t> fields;
    for (std::size_t i = 1; i < m_def.fields.size(); ++i) {
        if (assigned[i]) {
            fields.push_back(i);
        }
    }
    std::string sql;
    if (state == State::Insert) {
        sql = std::string("INSERT INTO ") + m_def.name;
        if (fields.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names;
            std::string placeholders;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                names += (i == 0 ? "" : ", ");
                names += m_def.fields[fields[i]].name;
                placeholders += (i == 0 ? "?" : ", ?");
            }
            sql += " (" + names + ") VALUES (" + placeholders + ")";
        }
    } else {
        if (fields.empty()) {
            return;
        }
        sql = std::string("UPDATE ") + m_def.name + " SET ";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            sql += (i == 0 ? "" : ", ");
            sql += std::string(m_def.fields[fields[i]].name) + " = ?";
        }
        sql += std::string(" WHERE ") + m_def.key() + " = ?";
    }
    Statement statement = m_db.prepare(sql);
    int parameter = 1;
    for (std::size_t field : fields) {
        statement.bind(parameter++, buffer[field]);
    }
    // On edit, the key binds the last placeholder, after the SET values.
    const std::int64_t key = state == State::Insert ? 0 : *integerOf(buffer[0]);
    if (state == State::Edit) {
        statement.bind(parameter, Value{key});
    }
    statement.step();

    // The row is read back so that the cache holds what the database actually stored. If it cannot
    // be found, the cache is left as it was.
    const std::int64_t storedKey = state == State::Insert ? m_db.lastInsertRowid() : key;
    std::vector<Value> stored = readRow(storedKey);
    if (stored.empty()) {
        return;
    }
    // An edited row that no longer passes the filter leaves the cache, just as a reload would drop
    // it.
    if (state == State::Edit) {
        if (matchesFilter(stored)) {
            m_rows[m_current] = std::move(stored);
        } else {
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(m_current));
        }
        return;
    }
    if (!matchesFilter(stored)) {
        return;
    }
    // Keys only grow, so the new row normally goes at the end; the search keeps key order anyway.
    const auto position =
        std::upper_bound(m_rows.begin(), m_rows.end(), storedKey, [](std::int64_t k, const std::vector<Value>& row) {
            return k < integerOf(row[0]).value_or(0);
        });
    // The insertion may move the rows, so the position is taken from the iterator it returns.
    const auto inserted = m_rows.insert(position, std::move(stored));
    m_current = static_cast<std::size_t>(inserted - m_rows.begin());
}

// Any pending edit or insert is abandoned first. The row is deleted by the key cached in column 0.
// Afterwards the cursor stays at the same index, which is now the next row; it moves to the last
// row if the end was deleted, and to eof when no rows remain.
void Table::deleteRecord() {
    if (eof()) {
        throw std::logic_error(std::string(m_def.name) + ": no current row to delete");
    }
    cancel();
    Statement statement = m_db.prepare(std::string("DELETE FROM ") + m_def.name + " WHERE " + m_def.key() + " = ?1");
    statement.bind(1, m_rows[m_current][0]);
    statement.step();
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(m_current));
    if (m_current >= m_rows.size() && !m_rows.empty()) {
        m_current = m_rows.size() - 1;
    }
}

// Each field goes through setFieldValue, so unknown names throw before anything is written. The
// key is read from the current row after post().
std::int64_t appendRow(Table& table, std::initializer_list<std::pair<const char*, Value>> fields) {
    table.append();
    for (const auto& [name, value] : fields) {
        table.setFieldValue(name, value);
    }
    table.post();
    return table.fieldByName(table.def().key()).asInteger();
}

// ---- TDM

namespace {

// Reads the rows of a query opened on one table as typed values.
class RowReader {
public:
    // Holds references, so the Query and TableDef must outlive the reader.
    RowReader(Query& query, const TableDef& def) : m_query(query), m_def(def) {}

    std::string text(const char* field) const { return m_query.fieldByName(field).asString(); }
    std::int64_t key(const char* field) const { return number(field); }
    // Keys, counts and full marks are 32-bit whole numbers; anything else stored there (a fraction, a
    // text, a number beyond the range) is refused before any sum or product is made of it.
    std::int32_t number(const char* field) const {
        const FieldValue value = m_query.fieldByName(field);
        const std::optional<std::int32_t> number = value.toInt32();
        if (!number) {
            throw common::Failure(messages::catalogueValueInvalid(
                m_def.name, field, m_query.fieldByName(m_def.codeField()).asString(), value.asString()));
        }
        return *number;
    }

private:
    Query& m_query;
    const TableDef& m_def;
};

// The key is bound as "Param1", which open() binds as ":Param1". The query is closed again before
// returning, so the shared Query holds no rows between calls.
template <typename Row, typename Read>
std::vector<Row> readRows(Query& query, const char* statement, std::optional<std::int64_t> key, const TableDef& def,
                          Read read) {
    query.close();
    query.clearSql();
    query.addSql(statement);
    if (key) {
        query.setParameter("Param1", *key);
    }
    query.open();
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(query.recordCount()));
    const RowReader reader(query, def);
    for (query.first(); !query.eof(); query.next()) {
        rows.push_back(read(reader));
    }
    query.close();
    return rows;
}

SchoolRow schoolRow(const RowReader& r) {
    return {r.key("XXID"), r.text("XXBH"), r.text("XXMC")};
}

GradeRow gradeRow(const RowReader& r) {
    return {r.key("NJID"), r.key("XXID"), r.text("NJBH"), r.text("NJMC")};
}

// CPRS is read through number(), so it is refused like a key when it is not a 32-bit whole number.
ClassRow classRow(const RowReader& r) {
    return {r.key("BJID"), r.key("XXID"), r.key("NJID"), r.text("BJBH"), r.text("BJMC"), r.number("CPRS")};
}

SubjectRow subjectRow(const RowReader& r) {
    return {r.key("BKID"),  r.key("XXID"),  r.key("NJID"),   r.key("BJID"),
            r.text("KMMC"), r.text("RKJS"), r.number("KMZF")};
}

} // namespace

// The path is made absolute once and used in every message. openCheckedFile refuses a foreign file
// before SQLite opens it. checkTables then confirms every table and field before the four tables
// load their rows.
TDM::TDM(const std::string& path, std::chrono::milliseconds busyTimeout)
    : m_path(common::platform::utf8Of(std::filesystem::absolute(common::platform::pathOf(path)))),
      m_db(openCheckedFile(m_path, busyTimeout)), m_query(m_db), m_schools(m_db, schoolTableDef()),
      m_grades(m_db, gradeTableDef()), m_classes(m_db, classTableDef()), m_subjects(m_db, subjectTableDef()) {
    checkTables(m_db, m_path);
    m_schools.open();
    m_grades.open();
    m_classes.open();
    m_subjects.open();
}

CatalogueRows TDM::readCatalogue() {
    CatalogueRows rows;
    rows.schools = readRows<SchoolRow>(m_query, statements::kAllSchools, std::nullopt, schoolTableDef(), schoolRow);
    rows.grades = readRows<GradeRow>(m_query, statements::kAllGrades, std::nullopt, gradeTableDef(), gradeRow);
    rows.classes = readRows<ClassRow>(m_query, statements::kAllClasses, std::nullopt, classTableDef(), classRow);
    rows.subjects =
        readRows<SubjectRow>(m_query, statements::kAllSubjects, std::nullopt, subjectTableDef(), subjectRow);
    return rows;
}

// Makes three separate lookups by key. The result is nullopt when the class is missing, or when
// its school or grade cannot be found.
std::optional<ClassWithParents> TDM::classWithParents(std::int64_t classId) {
    const auto classes = readRows<ClassRow>(m_query, statements::kClassByKey, classId, classTableDef(), classRow);
    if (classes.empty()) {
        return std::nullopt;
    }
    const ClassRow& found = classes.front();
    const auto schools =
        readRows<SchoolRow>(m_query, statements::kSchoolByKey, found.schoolId, schoolTableDef(), schoolRow);
    const auto grades = readRows<GradeRow>(m_query, statements::kGradeByKey, found.gradeId, gradeTableDef(), gradeRow);
    if (schools.empty() || grades.empty()) {
        return std::nullopt;
    }
    return ClassWithParents{schools.front(), grades.front(), found};
}

// The cursors are closed before the database.
void TDM::closeConnection() {
    m_query.close();
    m_schools.close();
    m_grades.close();
    m_classes.close();
    m_subjects.close();
    m_db.close();
}

} // namespace catalogue
