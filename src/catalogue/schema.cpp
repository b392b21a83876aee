/*
 * Describes the catalogue's four tables as field lists for TableDef and creates new catalogue
 * files. Each TableDef is a function-local static, built on its first call and then returned by
 * reference. createCatalogue first checks the path, then creates the file exclusively through the
 * platform layer and closes it. It then opens the file with SQLite and runs kCatalogueSchema. If
 * anything fails after the file was created, the file is removed before the exception goes on, so
 * no half-built catalogue is left behind.
 */
#include "schema.h"

#include "database.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/platform.h"

#include <filesystem>

namespace catalogue {

const TableDef& schoolTableDef() {
    // The fields follow the column order of kCatalogueSchema, with the key first, as TableDef::key
    // relies on.
    static const TableDef def{"XXTable",
                              {{"XXID", FieldType::Integer}, {"XXBH", FieldType::Text}, {"XXMC", FieldType::Text}}};
    return def;
}

const TableDef& gradeTableDef() {
    static const TableDef def{"NJTable",
                              {{"NJID", FieldType::Integer},
                               {"XXID", FieldType::Integer},
                               {"NJBH", FieldType::Text},
                               {"NJMC", FieldType::Text}}};
    return def;
}

const TableDef& classTableDef() {
    static const TableDef def{"BJTable",
                              {{"BJID", FieldType::Integer},
                               {"XXID", FieldType::Integer},
                               {"NJID", FieldType::Integer},
                               {"BJBH", FieldType::Text},
                               {"BJMC", FieldType::Text},
                               {"CPRS", FieldType::Integer}}};
    return def;
}

const TableDef& subjectTableDef() {
    static const TableDef def{"BKTable",
                              {{"BKID", FieldType::Integer},
                               {"XXID", FieldType::Integer},
                               {"NJID", FieldType::Integer},
                               {"BJID", FieldType::Integer},
                               {"KMMC", FieldType::Text},
                               {"RKJS", FieldType::Text},
                               {"KMZF", FieldType::Integer}}};
    return def;
}

// The tables are listed parent before child: school, grade, class, subject.
const std::array<const TableDef*, 4>& catalogueTableDefs() {
    static const std::array<const TableDef*, 4> defs{&schoolTableDef(), &gradeTableDef(), &classTableDef(),
                                                     &subjectTableDef()};
    return defs;
}

void createCatalogue(const std::string& path) {
    namespace platform = common::platform;
    // This early check gives the refusal before anything is created. The exclusive create below
    // covers a file that appears in between.
    if (platform::fileStatus(path).exists) {
        throw common::Refusal(messages::catalogueFileExists(path));
    }
    // Exclusive creation: a file that appears meanwhile is not touched either.
    const platform::FileOperations& files = platform::FileOperations::system();
    platform::FileHandle handle = 0;
    const int error = files.create(path, handle);
    if (error != 0) {
        // A name taken during creation is the same refusal as an existing file. Every other error
        // is a Failure carrying the platform's reason.
        if (platform::fileErrorOf(error) == platform::FileError::NameTaken) {
            throw common::Refusal(messages::catalogueFileExists(path));
        }
        throw common::Failure(
            messages::catalogueUnreadable(path, messages::fileErrorReason(platform::fileErrorOf(error))));
    }
    // The file is still empty when SQLite opens it, and SQLite treats an empty file as a new
    // database.
    files.close(handle);
    try {
        Database db = Database::openExisting(path);
        // sqlite3_exec runs every statement in the text, so all four CREATE TABLE statements run
        // here.
        db.exec(kCatalogueSchema);
    } catch (...) {
        // db is destroyed when the try block is left, so the connection is closed before the file
        // is removed. Removal errors are ignored, so the original exception is the one rethrown.
        std::error_code ignored;
        std::filesystem::remove(platform::pathOf(path), ignored);
        throw;
    }
}

} // namespace catalogue
