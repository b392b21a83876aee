#include "grade_data_set.h"

#include "common/text.h"

namespace scores {

ExamCodes examCodes(std::string_view examNumber) {
    // Exam numbers are nearly always ASCII digits: then characters are bytes.
    if (examNumber.size() >= 6 && static_cast<unsigned char>(examNumber[0] | examNumber[1] | examNumber[2] |
                                                             examNumber[3] | examNumber[4] | examNumber[5]) < 0x80) {
        return {examNumber.substr(0, 2), examNumber.substr(2, 2), examNumber.substr(4, 2)};
    }
    return {common::characters(examNumber, 1, 2), common::characters(examNumber, 3, 2),
            common::characters(examNumber, 5, 2)};
}

} // namespace scores
