#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The catalogue's rows as typed values, read by the data module (TDM::readCatalogue,
// TDM::classWithParents). Keys, participation counts and full marks are whole numbers within the
// 32-bit range; texts are as stored (NULL reads as the empty text).
namespace catalogue {

struct SchoolRow {       // XXTable
    std::int64_t id = 0; // XXID
    std::string code;    // XXBH
    std::string name;    // XXMC
};

struct GradeRow {              // NJTable
    std::int64_t id = 0;       // NJID
    std::int64_t schoolId = 0; // XXID
    std::string code;          // NJBH
    std::string name;          // NJMC
};

struct ClassRow {                   // BJTable
    std::int64_t id = 0;            // BJID
    std::int64_t schoolId = 0;      // XXID
    std::int64_t gradeId = 0;       // NJID
    std::string code;               // BJBH
    std::string name;               // BJMC
    std::int32_t participation = 0; // CPRS
};

struct SubjectRow {             // BKTable
    std::int64_t id = 0;        // BKID
    std::int64_t schoolId = 0;  // XXID
    std::int64_t gradeId = 0;   // NJID
    std::int64_t classId = 0;   // BJID
    std::string subject;        // KMMC
    std::string teacher;        // RKJS
    std::int32_t fullMarks = 0; // KMZF
};

// The four tables, each in key order.
struct CatalogueRows {
    std::vector<SchoolRow> schools;
    std::vector<GradeRow> grades;
    std::vector<ClassRow> classes;
    std::vector<SubjectRow> subjects;
};

// A class with the rows of its school and grade (found by the class's own keys).
struct ClassWithParents {
    SchoolRow school;
    GradeRow grade;
    ClassRow schoolClass;
};

} // namespace catalogue
