#pragma once

#include <string>
#include <string_view>
#include <vector>

// The OLE2 compound file (version 3 or 4) around a workbook stream, read and written by this code.
namespace spreadsheet::ole {

// True when the bytes begin with the compound file signature D0 CF 11 E0 A1 B1 1A E1.
bool hasSignature(std::string_view file);

enum class Content {
    Workbook,   // `stream` holds the workbook stream
    NoWorkbook, // a compound file without a workbook stream (a Word document, ...)
    Encrypted,  // an encrypted Office 2007 package (EncryptionInfo, EncryptedPackage)
    Broken,     // the compound file's structure is damaged
    Oversized,  // the directory gives the workbook stream a size beyond the end of the file
};

// The workbook stream's bytes: a view of the file itself when its sectors follow each other there
// (as in the files this program and Excel write), or else a copy gathered from its sectors.
struct WorkbookStream {
    Content content = Content::Broken;
    std::string_view stream;    // valid while the file's bytes and this value live
    std::vector<char> gathered; // the copy `stream` views, when there is one
};

// The workbook stream ("Workbook", or "Book" for BIFF5) of the compound file in `file`. Never
// reads beyond the file: a workbook stream that claims to be larger than the file is Oversized.
WorkbookStream readWorkbookStream(std::string_view file);

// A compound file holding `stream` as its "Workbook" stream. Throws biff::FieldOverflow for a
// stream beyond the 32-bit size of a directory entry.
std::string writeWorkbookFile(std::string_view stream);

} // namespace spreadsheet::ole
