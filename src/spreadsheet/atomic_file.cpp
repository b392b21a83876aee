/*
 * Saves workbook files through the platform's atomic replacement, turning any FileError other than
 * None into a common::Failure whose text names the path and the error's reason.
 */
#include "atomic_file.h"

#include "common/errors.h"
#include "common/messages.h"

namespace spreadsheet::detail {

using common::platform::FileError;

void writeFileAtomically(const std::string& path, std::string_view bytes,
                         const common::platform::FileOperations& operations) {
    FileError error = common::platform::replaceFileAtomically(path, bytes, operations);
    if (error != FileError::None) {
        throw common::Failure(messages::workbookSaveFailed(path, messages::fileErrorReason(error)));
    }
}

void writeFileAtomicallyWith(const std::string& path, const common::platform::FileWriter& write,
                             const common::platform::FileOperations& operations) {
    FileError error = common::platform::replaceFileAtomicallyWith(path, write, operations);
    // Only returned errors become a Failure; an exception thrown by `write` is not caught here and
    // passes on to the caller.
    if (error != FileError::None) {
        throw common::Failure(messages::workbookSaveFailed(path, messages::fileErrorReason(error)));
    }
}

} // namespace spreadsheet::detail
