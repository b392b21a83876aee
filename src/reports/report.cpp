/*
 * Lists the four report definitions in one function-local static vector, built on the first call
 * and returned by reference.
 */
#include "report.h"

namespace reports {

const std::vector<const ReportDefinition*>& reportDefinitions() {
    static const std::vector<const ReportDefinition*> definitions{&kStudentReport, &kClassReport, &kTeacherReport,
                                                                  &kAnalysisReport};
    return definitions;
}

} // namespace reports
