/*
 * Opens the first worksheet of a workbook by handing its bytes to one of three readers, each of
 * which fills a CellStore. The Worksheet then owns that store and forwards every query to it. open
 * reads the whole file into memory and passes the path on as the name used in messages, so
 * openBytes is the one place where the format is chosen.
 */
#include "worksheet.h"

#include "biff_reader.h"
#include "cell_store.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/platform.h"
#include "compound_file.h"
#include "csv_reader.h"
#include "xlsx_reader.h"

namespace spreadsheet {

Worksheet::Worksheet(std::unique_ptr<detail::CellStore> store) : m_store(std::move(store)) {}
Worksheet::Worksheet(Worksheet&&) noexcept = default;
Worksheet& Worksheet::operator=(Worksheet&&) noexcept = default;
Worksheet::~Worksheet() = default;

Worksheet Worksheet::openBytes(std::string_view bytes, const std::string& name) {
    auto store = std::make_unique<detail::CellStore>();
    // By content first: a zip is an Office Open XML package, a compound file an .xls (or an
    // encrypted package) whatever their names; other bytes in a file named .csv are comma-separated
    // text.
    if (xlsx::hasZipSignature(bytes)) {
        xlsx::readWorkbook(bytes, name, *store);
    } else if (csv::hasCsvExtension(name) && !ole::hasSignature(bytes)) {
        csv::readWorkbook(bytes, name, *store);
    } else {
        biff::readWorkbook(bytes, name, *store);
    }
    return Worksheet(std::move(store));
}

Worksheet Worksheet::open(const std::string& path) {
    common::platform::FileBytes bytes;
    // Any failure to read the file becomes a Refusal naming the path, and no reader is tried.
    if (common::platform::readWholeFile(path, bytes) != common::platform::FileError::None) {
        throw common::Refusal(messages::workbookUnreadable(path));
    }
    return openBytes(bytes.view(), path);
}

ReadCell Worksheet::cell(int row, int column) const {
    return m_store->cell(row, column);
}

void Worksheet::readRow(int row, int firstColumn, std::span<ReadCell> cells) const {
    m_store->readRow(row, firstColumn, cells);
}

bool Worksheet::readNumbers(int row, int firstColumn, std::span<double> numbers) const {
    return m_store->readNumbers(row, firstColumn, numbers);
}

std::string Worksheet::text(int row, int column) const {
    ReadCell read = cell(row, column);
    // Numbers are formatted here without their display format, so 90.0 comes back as "90". Every
    // other kind already carries its text in ReadCell, and Empty gives an empty string.
    if (read.kind == ReadKind::Number) {
        return common::formatGeneral(read.number);
    }
    return std::string(read.text);
}

int Worksheet::lastRow() const {
    return m_store->lastRow();
}
int Worksheet::lastColumn() const {
    return m_store->lastColumn();
}
const std::string& Worksheet::name() const {
    return m_store->name();
}

} // namespace spreadsheet
