/*
 * Tests the catalogue data module against real SQLite files in a temporary folder: creating a
 * catalogue, opening and checking files, the table components' filtering, locating, appending,
 * editing and deleting, the reusable query, and how stored reals and unconvertible values are
 * read. Most tests run on the fixture's fresh, empty catalogue and reach it through a TDM. Lock
 * tests hold the file through a second raw sqlite3 connection and expect the in-use failure text,
 * with rows and file contents left as they were. Opening tests build broken or foreign files and
 * expect a refusal text that names the file.
 */
#include "data_module.h"

#include "schema.h"
#include "statements.h"

#include "common/errors.h"
#include "common/messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <limits>
#include <thread>

namespace catalogue {
namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using namespace std::chrono_literals;

// Short enough to keep the tests quick, long enough for SQLite to try more than once.
constexpr std::chrono::milliseconds kShortBusyTimeout = 100ms;

// Collects one field of every row in key order, under the filter if it is on. It leaves the table
// at eof, so a test that reads the current row afterwards calls first() again.
std::vector<std::string> column(Table& table, const char* field) {
    std::vector<std::string> values;
    for (table.first(); !table.eof(); table.next()) {
        values.push_back(table.fieldByName(field).asString());
    }
    return values;
}

// Runs `statement` through the reusable query in the order the query needs (close, clear, add,
// parameters, open) and returns how many rows it gave. Parameters are bound by position to Param1,
// Param2 and Param3, so at most three are given.
int count(TDM& dm, const char* statement, std::vector<Value> parameters) {
    catalogue::Query& query = dm.Query();
    query.close();
    query.clearSql();
    query.addSql(statement);
    const char* names[] = {"Param1", "Param2", "Param3"};
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        query.setParameter(names[i], parameters[i]);
    }
    query.open();
    // The count is read while the query is open; the query is closed again so the next user finds
    // it closed.
    const int rows = query.recordCount();
    query.close();
    return rows;
}

// Each test gets its own temporary folder holding a newly created, empty catalogue file named
// Data.mdb; tests open it with their own TDM.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("Data.mdb");
        createCatalogue(path);
    }
    TempDir dir;
    std::string path;
};

// createCatalogue must refuse both a foreign file and an already created catalogue with
// common::Refusal, keep the foreign file's bytes, and leave the existing catalogue openable and
// still empty.
TEST_F(Catalogue, CreateRefusesAnExistingFileAndLeavesItAlone) {
    writeFile(dir.file("other.mdb"), "keep me");
    EXPECT_THROW(createCatalogue(dir.file("other.mdb")), common::Refusal);
    EXPECT_EQ(readFile(dir.file("other.mdb")), "keep me");
    EXPECT_THROW(createCatalogue(path), common::Refusal);
    TDM dm(path);
    EXPECT_EQ(dm.XXTable().recordCount(), 0);
}

// Three grades, two of them in school s1 and appended with a grade of s2 between them, so the
// filter has to drop a row from the middle while keeping key order.
TEST_F(Catalogue, FilterWalksRowsOfOneParentInKeyOrder) {
    TDM dm(path);
    const auto s1 = appendRow(dm.XXTable(), {{"XXBH", std::string("01")}, {"XXMC", std::string("一中")}});
    const auto s2 = appendRow(dm.XXTable(), {{"XXBH", std::string("02")}, {"XXMC", std::string("二中")}});
    appendRow(dm.NJTable(), {{"XXID", s1}, {"NJBH", std::string("01")}, {"NJMC", std::string("初一")}});
    appendRow(dm.NJTable(), {{"XXID", s2}, {"NJBH", std::string("01")}, {"NJMC", std::string("二中初一")}});
    appendRow(dm.NJTable(), {{"XXID", s1}, {"NJBH", std::string("02")}, {"NJMC", std::string("初二")}});

    Table& grades = dm.NJTable();
    EXPECT_EQ(grades.recordCount(), 3);
    // The filter text is "XXID=" followed by the key; for a key of 1 it reads "XXID=1".
    grades.setFilter("XXID=" + std::to_string(s1));
    grades.setFiltered(true);
    EXPECT_EQ(column(grades, "NJMC"), (std::vector<std::string>{"初一", "初二"}));
    grades.first();
    // From the first filtered row one step forward is the second row, the grade with code "02".
    grades.moveBy(1);
    EXPECT_EQ(grades.recNo(), 2);
    EXPECT_EQ(grades.fieldByName("NJBH").asString(), "02");
    // Filtering is already on, so changing the text alone reloads the open table with the new
    // school's rows.
    grades.setFilter("XXID=" + std::to_string(s2));
    EXPECT_EQ(column(grades, "NJMC"), (std::vector<std::string>{"二中初一"}));
    // A key no grade has: the filtered table is empty, at eof, and has no current row, so recNo()
    // is 0.
    grades.setFilter("XXID=9999");
    EXPECT_EQ(grades.recordCount(), 0);
    EXPECT_TRUE(grades.eof());
    EXPECT_EQ(grades.recNo(), 0);
    grades.setFiltered(false);
    EXPECT_EQ(grades.recordCount(), 3);
}

// Codes are given in one letter case and looked up in the other, on one, two and three fields at
// once.
TEST_F(Catalogue, LocateIgnoresLetterCaseOnOneToThreeFields) {
    TDM dm(path);
    const auto s = appendRow(dm.XXTable(), {{"XXBH", std::string("a1")}, {"XXMC", std::string("甲")}});
    appendRow(dm.XXTable(), {{"XXBH", std::string("b2")}, {"XXMC", std::string("乙")}});
    const auto g = appendRow(dm.NJTable(), {{"XXID", s}, {"NJBH", std::string("g1")}, {"NJMC", std::string("初一")}});
    appendRow(dm.BJTable(), {{"XXID", s}, {"NJID", g}, {"BJBH", std::string("c1")}, {"BJMC", std::string("一班")}});
    appendRow(dm.BJTable(), {{"XXID", s}, {"NJID", g}, {"BJBH", std::string("C2")}, {"BJMC", std::string("二班")}});

    Table& schools = dm.XXTable();
    schools.first();
    // locate is case-blind for texts: "B2" finds the school stored as "b2".
    EXPECT_TRUE(schools.locate("XXBH", {std::string("B2")}));
    EXPECT_EQ(schools.fieldByName("XXMC").asString(), "乙");
    EXPECT_FALSE(schools.locate("XXBH", {std::string("c3")}));
    EXPECT_EQ(schools.fieldByName("XXMC").asString(), "乙") << "a failed locate keeps the current row";

    EXPECT_TRUE(dm.NJTable().locate("XXID;NJBH", {s, std::string("G1")}));
    // The only grade has school key s, so s + 100 matches no row even though the grade code
    // matches.
    EXPECT_FALSE(dm.NJTable().locate("XXID;NJBH", {s + 100, std::string("g1")}));
    EXPECT_TRUE(dm.BJTable().locate("XXID;NJID;BJBH", {s, g, std::string("c2")}));
    EXPECT_EQ(dm.BJTable().fieldByName("BJMC").asString(), "二班");
    EXPECT_EQ(dm.BJTable().fieldByName("CPRS").asInteger(), 0) << "the default participation count";
}

// Appends three schools, deletes the last and then the first row, and checks the keys, the current
// row after each deletion and what a second connection reads from the file.
TEST_F(Catalogue, KeysKeepIncreasingAfterDeletionsAndDeleteMovesToTheNextRow) {
    TDM dm(path);
    Table& schools = dm.XXTable();
    std::vector<std::int64_t> keys;
    for (const char* code : {"1", "2", "3"}) {
        keys.push_back(appendRow(schools, {{"XXBH", std::string(code)}, {"XXMC", std::string("校")}}));
    }
    EXPECT_LT(keys[0], keys[1]);
    EXPECT_LT(keys[1], keys[2]);

    schools.first();
    // Two steps from the first row reach the third and last row, code "3".
    schools.moveBy(2);
    schools.deleteRecord();
    EXPECT_EQ(schools.recNo(), 2) << "deleting the last row makes the new last row current";
    EXPECT_EQ(schools.fieldByName("XXBH").asString(), "2");
    const auto fourth = appendRow(schools, {{"XXBH", std::string("4")}, {"XXMC", std::string("校")}});
    EXPECT_GT(fourth, keys[2]) << "a deleted key is never given again";
    // The appended row is current and, having the largest key, is last in key order: rows "1",
    // "2", "4" put it at position 3.
    EXPECT_EQ(schools.recNo(), 3);

    schools.first();
    schools.deleteRecord();
    EXPECT_EQ(schools.fieldByName("XXBH").asString(), "2") << "the row after the deleted one is current";
    EXPECT_EQ(column(schools, "XXBH"), (std::vector<std::string>{"2", "4"}));

    // A second TDM on the same file while the first is still open sees the deletions, so each
    // deletion was written when it was made.
    TDM reopened(path);
    EXPECT_EQ(column(reopened.XXTable(), "XXBH"), (std::vector<std::string>{"2", "4"})) << "stored at once";
}

// Editing changes the first row's name without moving it in key order; the new text holds quotes,
// a percent sign and a semicolon and must come back exactly as given.
TEST_F(Catalogue, EditChangesTheCurrentRowInPlace) {
    TDM dm(path);
    Table& schools = dm.XXTable();
    appendRow(schools, {{"XXBH", std::string("01")}, {"XXMC", std::string("旧名")}});
    appendRow(schools, {{"XXBH", std::string("02")}, {"XXMC", std::string("二中")}});
    schools.first();
    schools.edit();
    schools.setFieldValue("XXMC", std::string("新名 'x' %; DROP TABLE XXTable"));
    schools.post();
    EXPECT_EQ(column(schools, "XXMC"), (std::vector<std::string>{"新名 'x' %; DROP TABLE XXTable", "二中"}));
}

// Each case runs one of the shared uniqueness or listing statements with its parameters in Param1,
// Param2, Param3 order and compares the number of rows it returns. The TakenByOther forms take the
// row's own key last and must not count that row, while a case that differs only in letter case
// still counts.
TEST_F(Catalogue, UniquenessStatementsCountCaseBlindAndLeaveOutTheRowItself) {
    TDM dm(path);
    const auto s1 = appendRow(dm.XXTable(), {{"XXBH", std::string("a1")}, {"XXMC", std::string("甲")}});
    const auto s2 = appendRow(dm.XXTable(), {{"XXBH", std::string("b1")}, {"XXMC", std::string("乙")}});
    const auto g1 = appendRow(dm.NJTable(), {{"XXID", s1}, {"NJBH", std::string("01")}, {"NJMC", std::string("初一")}});
    const auto c1 = appendRow(dm.BJTable(), {{"XXID", s1},
                                             {"NJID", g1},
                                             {"BJBH", std::string("x1")},
                                             {"BJMC", std::string("一班")},
                                             {"CPRS", std::int64_t{40}}});
    const auto k1 = appendRow(dm.BKTable(), {{"XXID", s1},
                                             {"NJID", g1},
                                             {"BJID", c1},
                                             {"KMMC", std::string("English")},
                                             {"RKJS", std::string("李")},
                                             {"KMZF", std::int64_t{150}}});
    namespace st = statements;
    struct Case {
        const char* name;
        const char* statement;
        std::vector<Value> parameters;
        int rows;
    };
    // c1 + 1 is a class key no subject has, since the only subject belongs to class c1.
    const std::vector<Case> cases = {
        {"school code, other case", st::kSchoolCodeTaken, {std::string("A1")}, 1},
        {"school code free", st::kSchoolCodeTaken, {std::string("c1")}, 0},
        {"school code, the row itself", st::kSchoolCodeTakenByOther, {std::string("A1"), s1}, 0},
        {"school code of another school", st::kSchoolCodeTakenByOther, {std::string("B1"), s1}, 1},
        {"grade code in its school", st::kGradeCodeTaken, {s1, std::string("01")}, 1},
        {"grade code in another school", st::kGradeCodeTaken, {s2, std::string("01")}, 0},
        {"grade code, the row itself", st::kGradeCodeTakenByOther, {s1, std::string("01"), g1}, 0},
        {"class code, other case", st::kClassCodeTaken, {g1, std::string("X1")}, 1},
        {"class code, the row itself", st::kClassCodeTakenByOther, {g1, std::string("x1"), c1}, 0},
        {"subject, other case", st::kSubjectNameTaken, {c1, std::string("english")}, 1},
        {"subject in another class", st::kSubjectNameTaken, {c1 + 1, std::string("English")}, 0},
        {"subject, the row itself", st::kSubjectNameTakenByOther, {c1, std::string("English"), k1}, 0},
        {"all schools", st::kAllSchools, {}, 2},
        {"all subjects", st::kAllSubjects, {}, 1},
    };
    // SCOPED_TRACE puts the case name into any failure message of the check that follows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count(dm, c.statement, c.parameters), c.rows);
    }
}

// The query gives fields by their column names, including the key XXID, which SQLite numbers from
// 1 here and is therefore greater than 0.
TEST_F(Catalogue, QueryDeliversFieldsByName) {
    TDM dm(path);
    appendRow(dm.XXTable(), {{"XXBH", std::string("01")}, {"XXMC", std::string("一中")}});
    catalogue::Query& query = dm.Query();
    query.close();
    query.clearSql();
    query.addSql(statements::kAllSchools);
    query.open();
    ASSERT_EQ(query.recordCount(), 1);
    query.first();
    EXPECT_EQ(query.fieldByName("XXBH").asString(), "01");
    EXPECT_EQ(query.fieldByName("XXMC").asString(), "一中");
    EXPECT_GT(query.fieldByName("XXID").asInteger(), 0);
    // With one row, a single next() moves past it to eof.
    query.next();
    EXPECT_TRUE(query.eof());
}

// A second connection holds an exclusive transaction, so the component's writes wait the short
// busy timeout and then fail with the in-use text. Both the failed post and the failed deletion
// must leave the component's rows as they were, and the component must work again once the lock is
// gone.
TEST_F(Catalogue, LockedFileFailsThePostAndLeavesTheRowsAsTheyWere) {
    TDM dm(path, kShortBusyTimeout);
    appendRow(dm.XXTable(), {{"XXBH", std::string("01")}, {"XXMC", std::string("一中")}});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the write lock at once, not at the first write, so the lock is held
    // from this line until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Table& schools = dm.XXTable();
    schools.append();
    schools.setFieldValue("XXBH", std::string("02"));
    schools.setFieldValue("XXMC", std::string("二中"));
    try {
        schools.post();
        FAIL() << "no exception";
    } catch (const common::Failure& e) {
        EXPECT_EQ(std::string(e.what()), messages::catalogueInUse(path));
    }
    // The appended row was not added to the component's rows, and the component is back in browse
    // state so it can be walked.
    EXPECT_EQ(column(schools, "XXBH"), (std::vector<std::string>{"01"}));
    schools.first();
    try {
        schools.deleteRecord();
        FAIL() << "no exception";
    } catch (const common::Failure& e) {
        EXPECT_EQ(std::string(e.what()), messages::catalogueInUse(path));
    }
    EXPECT_EQ(column(schools, "XXBH"), (std::vector<std::string>{"01"}));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    appendRow(schools, {{"XXBH", std::string("02")}, {"XXMC", std::string("二中")}});
    EXPECT_EQ(column(schools, "XXBH"), (std::vector<std::string>{"01", "02"})) << "usable again after the lock";
}

// Another program's lock at start-up: the statements it ran on its own connection.
struct LockCase {
    const char* name;
    const char* statements;
    std::vector<std::string> codesAfter; // the schools once the other program has let go
};

// gtest prints a case by its name when reporting.
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class LockedAtStart : public Catalogue, public ::testing::WithParamInterface<LockCase> {};

// The first TDM lives in its own block, so its connection is closed before the other connection
// takes the lock. Opening while locked must fail with the in-use text, write nothing, and once the
// other connection closes the file opens with the rows the other program's statements left behind.
TEST_P(LockedAtStart, SaysTheFileIsInUseAndLeavesItAsItWas) {
    {
        TDM dm(path);
        appendRow(dm.XXTable(), {{"XXBH", std::string("01")}, {"XXMC", std::string("一中")}});
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // In the Transaction case the insert is never committed, so closing the other connection
    // throws it away and only "01" remains. In the LockingMode case the insert commits at once but
    // the exclusive locking mode keeps the lock until close, so "01" and "09" are both there
    // afterwards.
    ASSERT_EQ(sqlite3_exec(other, GetParam().statements, nullptr, nullptr, nullptr), SQLITE_OK);
    // Read after the other program's statements, so the later comparison sees only what the failed
    // open could have written.
    const std::string before = readFile(path);
    try {
        TDM dm(path, kShortBusyTimeout);
        ADD_FAILURE() << "opened";
    } catch (const common::Failure& e) {
        EXPECT_EQ(std::string(e.what()), messages::catalogueInUse(path));
    }
    EXPECT_EQ(readFile(path), before) << "the locked file is not touched";
    sqlite3_close(other); // ends the other program's transaction and its lock
    TDM dm(path, kShortBusyTimeout);
    EXPECT_EQ(column(dm.XXTable(), "XXBH"), GetParam().codesAfter);
}

// The last argument makes each case's name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, LockedAtStart,
    ::testing::Values(
        LockCase{"Transaction", "BEGIN EXCLUSIVE; INSERT INTO XXTable (XXBH, XXMC) VALUES ('09', 'x')", {"01"}},
        LockCase{"LockingMode",
                 "PRAGMA locking_mode = EXCLUSIVE; INSERT INTO XXTable (XXBH, XXMC) VALUES ('09', 'x')",
                 {"01", "09"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A thread holds an exclusive transaction for 1500 ms; opening with the default busy timeout is
// expected to wait it out and succeed rather than report the file in use.
TEST_F(Catalogue, StartWaitsForALockThatGoesWithinAFewSeconds) {
    std::promise<void> locked;
    std::thread holder([this, &locked] {
        sqlite3* other = nullptr;
        sqlite3_open(path.c_str(), &other);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        locked.set_value();
        std::this_thread::sleep_for(1500ms);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    // Waits until the lock is really held, so the TDM is created while the file is locked and not
    // before.
    locked.get_future().wait();
    try {
        TDM dm(path);
        // The fixture's catalogue has no schools yet.
        EXPECT_EQ(dm.XXTable().recordCount(), 0);
    } catch (const common::Failure& e) {
        ADD_FAILURE() << e.what();
    }
    // Joined after the try block, so the thread is also waited for when opening fails.
    holder.join();
}

// What a REAL of the file becomes when it is read: a whole number within 64 bits converts, anything
// else keeps SQLite's text of it rather than being truncated or overflowing.
TEST_F(Catalogue, StoredRealsAreReadWithoutTruncation) {
    // Each expression is evaluated by SQLite and its one column read as a Value. 2^63
    // (9223372036854775808.0) is one above the largest 64-bit integer and -1e19 is below the
    // smallest, so both stay text, as do the fraction 2.5 and infinity; -0.0 and 7.0 are whole and
    // convert to 0 and 7.
    TDM dm(path);
    const struct {
        const char* expression;
        Value value;
    } cases[] = {
        {"7.0", std::int64_t{7}},
        {"-0.0", std::int64_t{0}},
        {"-9223372036854775808.0", std::numeric_limits<std::int64_t>::min()},
        {"2.5", std::string("2.5")},
        {"-2147483648.5", std::string("-2147483648.5")},
        {"1e300", std::string("1.0e+300")},
        {"-1e19", std::string("-1.0e+19")},
        {"9223372036854775808.0", std::string("9.22337203685478e+18")},
        {"9e999", std::string("Inf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        Statement statement = dm.connection().prepare(std::string("SELECT ") + c.expression);
        ASSERT_TRUE(statement.step());
        EXPECT_EQ(statement.column(0), c.value);
    }
}

// A stored number that does not convert names its table, field and row.
TEST_F(Catalogue, NumberThatDoesNotConvertNamesTableFieldAndRow) {
    TDM dm(path);
    const auto s = appendRow(dm.XXTable(), {{"XXBH", std::string("a1")}, {"XXMC", std::string("甲")}});
    const auto g = appendRow(dm.NJTable(), {{"XXID", s}, {"NJBH", std::string("g1")}, {"NJMC", std::string("初一")}});
    const auto c = appendRow(dm.BJTable(), {{"XXID", s},
                                            {"NJID", g},
                                            {"BJBH", std::string("c1")},
                                            {"BJMC", std::string("一班")},
                                            {"CPRS", std::int64_t{40}}});
    appendRow(dm.BKTable(), {{"XXID", s},
                             {"NJID", g},
                             {"BJID", c},
                             {"KMMC", std::string("English")},
                             {"RKJS", std::string("李")},
                             {"KMZF", std::int64_t{150}}});
    struct Case {
        const char* name;
        const char* update;
        Table& (TDM::*table)();
        const char* field;
        std::string expected;
    };
    const Case cases[] = {
        {"text participation count", "UPDATE BJTable SET CPRS = 'abc'", &TDM::BJTable, "CPRS",
         messages::catalogueValueInvalid("BJTable", "CPRS", "c1", "abc")},
        {"fraction in full marks", "UPDATE BKTable SET KMZF = 2.5", &TDM::BKTable, "KMZF",
         messages::catalogueValueInvalid("BKTable", "KMZF", "English", "2.5")},
        {"huge real in full marks", "UPDATE BKTable SET KMZF = 1e300", &TDM::BKTable, "KMZF",
         messages::catalogueValueInvalid("BKTable", "KMZF", "English", "1.0e+300")},
        {"text school key of a grade", "UPDATE NJTable SET XXID = 'x1'", &TDM::NJTable, "XXID",
         messages::catalogueValueInvalid("NJTable", "XXID", "g1", "x1")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The update runs on the raw connection and changes every row of the table; the cases
        // touch different fields, so earlier updates do not disturb later ones.
        dm.connection().exec(k.update);
        Table& table = (dm.*k.table)();
        // The component holds a snapshot that sees only its own posts, so it is closed and opened
        // to read the changed value.
        table.close();
        table.open();
        try {
            table.fieldByName(k.field).asInteger();
            ADD_FAILURE() << "converted";
        } catch (const common::Failure& e) {
            // The row code is the class code "c1", the subject name "English" or the grade code
            // "g1", and a real shows as SQLite's text of it, as in "1.0e+300".
            EXPECT_EQ(std::string(e.what()), k.expected);
        }
    }
}

TEST_F(Catalogue, ReadOnlyConnectionFailsWithAClearText) {
    TDM dm(path);
    appendRow(dm.XXTable(), {{"XXBH", std::string("01")}, {"XXMC", std::string("一中")}});
    // The tests may run as root, for whom file permissions do not stop writes; SQLite's query-only
    // mode refuses them the same way a read-only file does.
    dm.connection().exec("PRAGMA query_only = ON");
    Table& schools = dm.XXTable();
    schools.first();
    schools.edit();
    schools.setFieldValue("XXMC", std::string("改名"));
    try {
        schools.post();
        FAIL() << "no exception";
    } catch (const common::Failure& e) {
        EXPECT_NE(std::string(e.what()).find("只读"), std::string::npos) << e.what();
    }
    // The failed post leaves the component in browse state with the old name in its rows.
    EXPECT_EQ(column(schools, "XXMC"), (std::vector<std::string>{"一中"}));
}

// One way a file can be wrong for TDM, with a fragment the failure text must contain.
struct OpeningCase {
    const char* name;
    // Prepares the file Data.mdb in the folder.
    void (*prepare)(const std::string& path);
    const char* expectedText;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class Opening : public ::testing::TestWithParam<OpeningCase> {};

// Uses its own folder rather than the fixture's, so the "missing" case really has no file. Opening
// must fail with the expected fragment and the file's name, must not create or change the file,
// and must leave nothing else in the folder.
TEST_P(Opening, RefusesWithAClearTextAndWritesNothing) {
    TempDir dir;
    const std::string path = dir.file("Data.mdb");
    GetParam().prepare(path);
    const bool existed = std::filesystem::exists(path);
    const std::string before = existed ? readFile(path) : std::string();
    try {
        TDM dm(path);
        FAIL() << "opened";
    } catch (const common::Failure& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(GetParam().expectedText), std::string::npos) << text;
        EXPECT_NE(text.find("Data.mdb"), std::string::npos) << "names the file: " << text;
    }
    EXPECT_EQ(std::filesystem::exists(path), existed);
    if (existed) {
        EXPECT_EQ(readFile(path), before);
    }
    // Counts every entry in the folder: the prepared file, or nothing when it was missing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), existed ? 1 : 0)
        << "no journal or other file left beside it";
}

// Builds an SQLite file holding only the given tables; return codes are not checked, as the
// opening test looks at the result itself.
void createWithSchema(const std::string& path, const char* schema) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Covers each check in turn: missing file, non-SQLite contents, an Access file, an SQLite file
// lacking a table, and one lacking a field. A zero-length file counts as an empty SQLite database,
// so it passes the SQLite check and fails on the first table it lacks.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, Opening,
    ::testing::Values(
        OpeningCase{"missing", [](const std::string&) {}, "找不到"},
        OpeningCase{"text file", [](const std::string& p) { writeFile(p, "学校,年级\n01,02\n"); },
                    "不是本程序的目录数据库"},
        OpeningCase{"short file", [](const std::string& p) { writeFile(p, "SQLite"); }, "不是本程序的目录数据库"},
        OpeningCase{"Access database",
                    [](const std::string& p) {
                        std::filesystem::copy_file(testing_support::fixture("access/jet4-sample.mdb"), p);
                    },
                    "Microsoft Access"},
        OpeningCase{"ACE signature",
                    [](const std::string& p) { writeFile(p, std::string("\0\1\0\0Standard ACE DB\0rest", 25)); },
                    "Microsoft Access"},
        OpeningCase{"empty file", [](const std::string& p) { writeFile(p, ""); }, "缺少数据表 XXTable"},
        OpeningCase{"missing table",
                    [](const std::string& p) {
                        // Holds every table but BJTable.
                        createWithSchema(p, "CREATE TABLE XXTable (XXID INTEGER PRIMARY KEY, XXBH TEXT, XXMC TEXT);"
                                            "CREATE TABLE NJTable (NJID INTEGER, XXID INTEGER, NJBH TEXT, NJMC TEXT);"
                                            "CREATE TABLE BKTable (BKID INTEGER, XXID INTEGER, NJID INTEGER, "
                                            "BJID INTEGER, KMMC TEXT, RKJS TEXT, KMZF INTEGER);");
                    },
                    "缺少数据表 BJTable"},
        OpeningCase{"missing field",
                    [](const std::string& p) {
                        // All four tables, but BJTable has no CPRS.
                        createWithSchema(p, "CREATE TABLE XXTable (XXID INTEGER PRIMARY KEY, XXBH TEXT, XXMC TEXT);"
                                            "CREATE TABLE NJTable (NJID INTEGER, XXID INTEGER, NJBH TEXT, NJMC TEXT);"
                                            "CREATE TABLE BJTable (BJID INTEGER, XXID INTEGER, NJID INTEGER, "
                                            "BJBH TEXT, BJMC TEXT);"
                                            "CREATE TABLE BKTable (BKID INTEGER, XXID INTEGER, NJID INTEGER, "
                                            "BJID INTEGER, KMMC TEXT, RKJS TEXT, KMZF INTEGER);");
                    },
                    "BJTable 缺少字段 CPRS"}));

} // namespace
} // namespace catalogue
