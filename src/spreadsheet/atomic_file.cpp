#include "atomic_file.h"

#include "common/errors.h"
#include "common/messages.h"

namespace spreadsheet::detail {

using common::platform::FileError;

const char* reasonFor(FileError error) {
    switch (error) {
    case FileError::DiskFull:
        return messages::kDiskFull;
    case FileError::NoPermission:
        return messages::kNoWritePermission;
    case FileError::NotFound:
        return messages::kFolderMissing; // the file itself is being created: its folder is missing
    case FileError::InUse:
        return messages::kFileInUse;
    case FileError::IsFolder:
        return messages::kTargetIsFolder;
    case FileError::ReadOnly:
        return messages::kFileReadOnly;
    case FileError::None:
    case FileError::NameTaken:
    case FileError::Other:
        break;
    }
    return messages::kWriteError;
}

void writeFileAtomically(const std::string& path, std::string_view bytes,
                         const common::platform::FileOperations& operations) {
    FileError error = common::platform::replaceFileAtomically(path, bytes, operations);
    if (error != FileError::None) {
        throw common::Failure(messages::workbookSaveFailed(path, reasonFor(error)));
    }
}

} // namespace spreadsheet::detail
