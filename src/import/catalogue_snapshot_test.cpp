// The grade import reads the four catalogue tables whole; a stored value it cannot use as a 32-bit
// whole number is refused there, naming the table, the field and the row, before any sum is made.
#include "import/score_import.h"

#include "common/errors.h"
#include "common/messages.h"
#include "support/catalogue_builder.h"
#include "support/recording_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace scores {
namespace {

// One stored-value scenario: an SQL update applied after the catalogue is built, and either the
// exact refusal message expected or, when refusal is empty, the participation count and full-mark
// sum expected of the single class.
struct StoredValueCase {
    const char* name;
    // Stores the odd value behind the data module's back, as another tool could.
    const char* update;
    std::string refusal; // empty: the value is accepted
    std::int64_t participation = 0;
    std::int64_t fullMarks = 0;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const StoredValueCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredValue : public ::testing::TestWithParam<StoredValueCase> {};

// The refused cases cover reals, text and integers outside the 32-bit range, for a count, a
// full-mark and a key field alike.
TEST_P(StoredValue, IsUsedOnlyAsAThirtyTwoBitWholeNumber) {
    // School 01, grade 02, class 01 (40 taking part) with 语文 and 数学 of 150 marks each.
    testing_support::CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    const auto c = catalogue.schoolClass(s, g, "01", "一班", 40);
    catalogue.subject(s, g, c, "语文", "王", 150);
    catalogue.subject(s, g, c, "数学", "李", 150);
    // Runs after the builder has written the rows, so the update overwrites the values the builder
    // stored.
    catalogue.dm().connection().exec(GetParam().update);

    ScoreSheet sheet;
    sheet.subjects = {"语文", "数学"};
    sheet.examNumbers = {"010201001"};
    sheet.names = {"甲"};
    // One student with a score in each of the two subjects, in subject order.
    sheet.scores = {Score::of(90), Score::of(80)};
    testing_support::RecordingProgress progress;
    // A non-empty refusal means the import must throw; the caught message is compared whole.
    if (!GetParam().refusal.empty()) {
        try {
            BuildGradeDataSet(catalogue.dm(), sheet, progress);
            ADD_FAILURE() << "accepted";
        } catch (const common::Failure& e) {
            EXPECT_EQ(std::string(e.what()), GetParam().refusal);
        }
        return;
    }
    const GradeDataSet data = BuildGradeDataSet(catalogue.dm(), sheet, progress);
    ASSERT_EQ(data.ClassCount(), 1);
    // CPRS of class 01 as read from the catalogue, held in 64 bits.
    EXPECT_EQ(data.ClassSumArray[0].catalogueCount, GetParam().participation);
    // In Int32Limits both subjects have 2147483647 full marks, so their sum, 4294967294, is beyond
    // the 32-bit range; in Int32MinCount it is 150 + 150 = 300.
    EXPECT_EQ(data.ClassSumArray[0].fullMarks, GetParam().fullMarks) << "summed without overflow";
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, StoredValue,
    ::testing::Values(
        StoredValueCase{"HugeRealCount", "UPDATE BJTable SET CPRS = 1e300",
                        messages::catalogueValueInvalid("BJTable", "CPRS", "01", "1.0e+300")},
        StoredValueCase{"FractionCount", "UPDATE BJTable SET CPRS = 2.5",
                        messages::catalogueValueInvalid("BJTable", "CPRS", "01", "2.5")},
        StoredValueCase{"BelowInt32Count", "UPDATE BJTable SET CPRS = -2147483649",
                        messages::catalogueValueInvalid("BJTable", "CPRS", "01", "-2147483649")},
        StoredValueCase{"Int64MaxFullMarks", "UPDATE BKTable SET KMZF = 9223372036854775807 WHERE KMMC = '数学'",
                        messages::catalogueValueInvalid("BKTable", "KMZF", "数学", "9223372036854775807")},
        StoredValueCase{"BeyondInt32FullMarks", "UPDATE BKTable SET KMZF = 2147483648 WHERE KMMC = '语文'",
                        messages::catalogueValueInvalid("BKTable", "KMZF", "语文", "2147483648")},
        StoredValueCase{"TextFullMarks", "UPDATE BKTable SET KMZF = 'abc' WHERE KMMC = '数学'",
                        messages::catalogueValueInvalid("BKTable", "KMZF", "数学", "abc")},
        StoredValueCase{"BeyondInt32Key", "UPDATE NJTable SET XXID = 4294967297",
                        messages::catalogueValueInvalid("NJTable", "XXID", "02", "4294967297")},
        StoredValueCase{"Int32Limits", "UPDATE BKTable SET KMZF = 2147483647; UPDATE BJTable SET CPRS = 2147483647", "",
                        2147483647, 2 * std::int64_t{2147483647}},
        StoredValueCase{"Int32MinCount", "UPDATE BJTable SET CPRS = -2147483648", "", -2147483648LL, 300}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace scores
