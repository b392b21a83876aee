#pragma once

#include "common/platform.h"

#include <string>
#include <string_view>

// Replacing a workbook file as a whole (common::platform::replaceFileAtomically), with failures in
// the user's words.
namespace spreadsheet::detail {

// Writes `bytes` to `path` atomically: a failure leaves an older file of that name as it was and no
// temporary file. The new file has the permissions of the file it replaces, or those of a new file;
// a file marked read-only is not replaced (reason messages::kFileReadOnly). Throws common::Failure
// with messages::workbookSaveFailed(path, reason). `operations` are the system calls of the
// replacement, for tests that make a step fail.
void writeFileAtomically(
    const std::string& path, std::string_view bytes,
    const common::platform::FileOperations& operations = common::platform::FileOperations::system());

// The same for a file that `write` makes by name (common::platform::replaceFileAtomicallyWith): it
// fills a new, empty file under a temporary name of ASCII characters in the target's folder, which
// then replaces the target. What `write` returns fails with the same texts; an exception from it
// passes on, with the temporary file removed.
void writeFileAtomicallyWith(
    const std::string& path, const common::platform::FileWriter& write,
    const common::platform::FileOperations& operations = common::platform::FileOperations::system());

} // namespace spreadsheet::detail
