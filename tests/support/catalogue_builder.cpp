/*
 * Fills a fresh catalogue for tests. The constructor creates the catalogue at path() and then
 * opens m_dm over it. Each later method appends one row to one table and returns appendRow's
 * number. The later methods take that number as their school, grade or class argument, so a test
 * adds a school first, then its grades, then classes and subjects.
 */
#include "catalogue_builder.h"

#include "catalogue/schema.h"

namespace testing_support {

CatalogueBuilder::CatalogueBuilder() {
    catalogue::createCatalogue(path());
    // m_dm is opened only after createCatalogue has made the catalogue at the same path, so these
    // two steps must stay in this order.
    m_dm = std::make_unique<catalogue::TDM>(path());
}

std::int64_t CatalogueBuilder::school(const std::string& code, const std::string& name) {
    return catalogue::appendRow(m_dm->XXTable(), {{"XXBH", code}, {"XXMC", name}});
}

// school is the number returned by school() and is stored as the row's XXID.
std::int64_t CatalogueBuilder::grade(std::int64_t school, const std::string& code, const std::string& name) {
    return catalogue::appendRow(m_dm->NJTable(), {{"XXID", school}, {"NJBH", code}, {"NJMC", name}});
}

std::int64_t CatalogueBuilder::schoolClass(std::int64_t school, std::int64_t grade, const std::string& code,
                                           const std::string& name, std::int64_t participation) {
    return catalogue::appendRow(
        m_dm->BJTable(), {{"XXID", school}, {"NJID", grade}, {"BJBH", code}, {"BJMC", name}, {"CPRS", participation}});
}

std::int64_t CatalogueBuilder::subject(std::int64_t school, std::int64_t grade, std::int64_t schoolClass,
                                       const std::string& name, const std::string& teacher, std::int64_t fullMarks) {
    return catalogue::appendRow(m_dm->BKTable(), {{"XXID", school},
                                                  {"NJID", grade},
                                                  {"BJID", schoolClass},
                                                  {"KMMC", name},
                                                  {"RKJS", teacher},
                                                  {"KMZF", fullMarks}});
}

} // namespace testing_support
