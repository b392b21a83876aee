#include "biff_reader.h"

#include "biff_records.h"
#include "cell_store.h"
#include "code_page.h"
#include "common/errors.h"
#include "common/messages.h"
#include "compound_file.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace spreadsheet::biff {

namespace {

// Why a workbook could not be read, besides damage (DamagedStream); turned into the user's message
// where the file name is known.
enum class Problem { NotExcel97, Encrypted, OldFormat, NoWorksheet };
struct ReadError {
    Problem problem;
};

// The cells of a record go into the store unless their column lies beyond the sheet.
bool inSheet(std::uint16_t column) {
    return column < kReadColumns;
}

// Room in the store for the cells and rows the sheet's DIMENSIONS record (BIFF8: 0 rwMic (4),
// 4 rwMac (4), 8 colMic, 10 colMac; BIFF5/7: rows in 2 bytes each) says it has, so that they are not
// moved as they come. The record may claim more than there is: no more cells, nor rows, are
// reserved than the sheet's bytes can hold, six bytes for each (a cell of MULRK, the smallest).
void reserveCells(std::string_view data, bool biff8, std::size_t sheetBytes, detail::CellStore& store) {
    if (data.size() < (biff8 ? 12u : 8u)) {
        return;
    }
    const std::size_t rowFirst = biff8 ? u32At(data, 0) : u16At(data, 0);
    const std::size_t rowEnd = biff8 ? u32At(data, 4) : u16At(data, 2);
    const std::size_t columnFirst = u16At(data, biff8 ? 8 : 4);
    const std::size_t columnEnd = std::min<std::size_t>(u16At(data, biff8 ? 10 : 6), kReadColumns);
    if (rowEnd <= rowFirst || columnEnd <= columnFirst) {
        return;
    }
    // The rows' index counts the rows from row 0 on.
    store.reserve(std::min((rowEnd - rowFirst) * (columnEnd - columnFirst), sheetBytes / 6),
                  std::min(rowEnd, sheetBytes / 6));
}

// Reads the first worksheet of a BIFF5/7/8 workbook stream.
void readStream(std::string_view stream, detail::CellStore& store) {
    if (startsWithOldBof(stream)) {
        throw ReadError{Problem::OldFormat};
    }
    RecordCursor globals(stream, 0);
    Record first = globals.next();
    std::optional<Bof> bof = decodeBof(first.data);
    if (first.id != record::kBof || !bof) {
        throw DamagedStream(messages::kWorkbookNoBeginning);
    }
    TextEncoding encoding;
    if (bof->version == kVersionBiff8) {
        encoding.unicode = true;
    } else if (bof->version == kVersionBiff5) {
        encoding.unicode = false;
    } else if (bof->version > 0 && bof->version < kVersionBiff5) {
        throw ReadError{Problem::OldFormat};
    } else {
        throw DamagedStream(messages::kWorkbookUnknownVersion);
    }
    const bool biff8 = encoding.unicode;

    int codePage = 1252;
    std::vector<BoundSheet> worksheets;
    std::vector<std::string> shared;
    // The number formats of the workbook's own (FORMAT: 0 ifmt, 2 the code) and each XF's format
    // (XF: 2 ifmt), for the exam numbers shown with leading zeros.
    std::vector<std::string_view> formats;
    std::vector<std::uint16_t> xfFormats;
    bool ended = false;
    while (!globals.atEnd()) {
        Record r = globals.next();
        if (r.id == record::kEof) {
            ended = true;
            break;
        }
        switch (r.id) {
        case record::kFilePass:
            throw ReadError{Problem::Encrypted};
        case record::kCodePage:
            if (std::optional<std::uint16_t> value = decodeU16Record(r.data)) {
                codePage = *value;
            }
            break;
        case record::kBoundSheet: {
            BoundSheet sheet = decodeBoundSheet(r.data);
            if (sheet.type == kSheetTypeWorksheet) {
                worksheets.push_back(sheet);
            }
            break;
        }
        case record::kFormat:
            formats.push_back(r.data);
            break;
        case record::kXf:
            xfFormats.push_back(r.data.size() >= 4 ? u16At(r.data, 2) : 0);
            break;
        case record::kSst:
            // The first shared string table that holds strings counts.
            if (biff8 && shared.empty()) {
                decodeSst(globals.withContinues(r.data), shared);
            }
            break;
        default:
            break;
        }
    }
    if (!ended) {
        throw DamagedStream(messages::kWorkbookTruncated);
    }
    if (worksheets.empty()) {
        throw ReadError{Problem::NoWorksheet};
    }
    store.setSharedTexts(std::move(shared));

    // Only BIFF5/7 text is in the code page: a BIFF8 workbook needs no converter (whose opening
    // loads conversion modules and leaves memory of its own behind).
    std::optional<CodePageDecoder> decoder;
    if (!biff8) {
        encoding.codePage = &decoder.emplace(codePage);
    }

    // The zero-padding format of each XF, if it has one: a number in the first column shown through
    // it is read as the text shown (010201001), as exam numbers are meant.
    std::vector<std::optional<std::string>> xfPadding(xfFormats.size());
    for (std::string_view format : formats) {
        if (format.size() < 2) {
            continue;
        }
        std::string code;
        decodeString(format, 2, biff8 ? 2 : 1, encoding, code);
        if (!detail::zeroPaddedText(0, code)) {
            continue;
        }
        const std::uint16_t id = u16At(format, 0);
        for (std::size_t xf = 0; xf < xfFormats.size(); ++xf) {
            if (xfFormats[xf] == id) {
                xfPadding[xf] = code;
            }
        }
    }
    // A number cell (its XF index at byte 4 of a cell record, or given).
    auto addNumber = [&](std::uint32_t row, std::uint16_t column, std::uint16_t xf, double value) {
        if (column == 0 && xf < xfPadding.size() && xfPadding[xf]) {
            if (std::optional<std::string> shown = detail::zeroPaddedText(value, *xfPadding[xf])) {
                store.addText(row, column, *shown);
                return;
            }
        }
        store.add(row, column, ReadKind::Number, value);
    };
    const BoundSheet& sheet = worksheets.front();
    std::string name;
    decodeString(sheet.name, 0, 1, encoding, name);
    store.setName(std::move(name));
    if (sheet.position >= stream.size() || !startsWithBof(stream.substr(sheet.position))) {
        throw DamagedStream(messages::kWorkbookSheetPosition);
    }
    RecordCursor records(stream, sheet.position);
    std::optional<Bof> sheetBof = decodeBof(records.next().data);
    if (!sheetBof || sheetBof->substreamType != kBofWorksheet) {
        throw DamagedStream(messages::kWorkbookSheetPosition);
    }

    int depth = 1; // charts embedded in the sheet bring their own BOF ... EOF
    // A FORMULA whose text result follows in STRING. (A flag and an address rather than an optional:
    // GCC 12 wrongly warns that the optional's value may be read uninitialised.)
    CellAddress pendingString;
    bool stringPending = false;
    std::string text;
    while (depth > 0) {
        if (records.atEnd()) {
            throw DamagedStream(messages::kWorkbookTruncated);
        }
        Record r = records.next();
        if (r.id == record::kBof) {
            ++depth;
            continue;
        }
        if (r.id == record::kEof) {
            --depth;
            continue;
        }
        if (depth != 1) {
            continue;
        }
        switch (r.id) {
        case record::kDimensions:
            reserveCells(r.data, biff8, stream.size() - sheet.position, store);
            break;
        case record::kNumber:
        case record::kRk: {
            NumberCell number = r.id == record::kNumber ? decodeNumber(r.data) : decodeRk(r.data);
            if (inSheet(number.cell.column)) {
                addNumber(number.cell.row, number.cell.column, u16At(r.data, 4), number.value);
            }
            stringPending = false;
            break;
        }
        case record::kMulRk: {
            MulRk cells = decodeMulRk(r.data);
            // The columns rise along the record: the cells end at the sheet's last column, and only a
            // cell of the first column can be an exam number shown with zeros.
            const std::size_t count =
                std::min(cells.count, static_cast<std::size_t>(std::max(kReadColumns - cells.firstColumn, 0)));
            for (std::size_t i = 0; i < count; ++i) {
                const auto column = static_cast<std::uint16_t>(cells.firstColumn + i);
                if (column == 0) {
                    addNumber(cells.row, column, u16At(cells.cells, 6 * i), cells.value(i));
                } else {
                    store.add(cells.row, column, ReadKind::Number, cells.value(i));
                }
            }
            stringPending = false;
            break;
        }
        case record::kLabelSst: {
            LabelSstCell label = decodeLabelSst(r.data);
            if (biff8) {
                if (label.index >= store.sharedTextCount()) {
                    throw DamagedStream(messages::kWorkbookStringIndex);
                }
                if (inSheet(label.cell.column)) {
                    store.addSharedText(label.cell.row, label.cell.column, label.index);
                }
            }
            stringPending = false;
            break;
        }
        case record::kLabel:
        case record::kRString: {
            text.clear();
            CellAddress cell = decodeLabel(r.data, encoding, text);
            if (inSheet(cell.column)) {
                store.addText(cell.row, cell.column, text);
            }
            stringPending = false;
            break;
        }
        case record::kBoolErr: {
            BoolErrCell value = decodeBoolErr(r.data);
            if (inSheet(value.cell.column)) {
                store.add(value.cell.row, value.cell.column, value.error ? ReadKind::Error : ReadKind::Boolean,
                          value.value);
            }
            stringPending = false;
            break;
        }
        case record::kFormula: {
            FormulaCell formula = decodeFormula(r.data);
            stringPending = false;
            std::uint32_t row = formula.cell.row;
            std::uint16_t column = formula.cell.column;
            switch (formula.result) {
            case FormulaCell::Result::Number:
                if (inSheet(column)) {
                    addNumber(row, column, u16At(r.data, 4), formula.number);
                }
                break;
            case FormulaCell::Result::Text:
                pendingString = formula.cell;
                stringPending = true;
                break;
            case FormulaCell::Result::Boolean:
                if (inSheet(column)) {
                    store.add(row, column, ReadKind::Boolean, formula.value != 0 ? 1 : 0);
                }
                break;
            case FormulaCell::Result::Error:
                if (inSheet(column)) {
                    store.add(row, column, ReadKind::Error, formula.value);
                }
                break;
            case FormulaCell::Result::Empty:
                break;
            }
            break;
        }
        case record::kString: {
            if (!stringPending) {
                break;
            }
            text.clear();
            decodeStringRecord(biff8 ? records.withContinues(r.data) : std::vector<std::string_view>{r.data}, encoding,
                               text);
            if (inSheet(pendingString.column)) {
                store.addText(pendingString.row, pendingString.column, text);
            }
            stringPending = false;
            break;
        }
        default:
            break;
        }
    }
    store.finish();
}

std::string problemText(Problem problem, const std::string& name) {
    switch (problem) {
    case Problem::NotExcel97:
        return messages::workbookNotExcel97(name);
    case Problem::Encrypted:
        return messages::workbookEncrypted(name);
    case Problem::OldFormat:
        return messages::workbookOldFormat(name);
    case Problem::NoWorksheet:
        break;
    }
    return messages::workbookWithoutWorksheet(name);
}

} // namespace

void readWorkbook(std::string_view bytes, const std::string& name, detail::CellStore& store) {
    try {
        if (ole::hasSignature(bytes)) {
            ole::WorkbookStream workbook = ole::readWorkbookStream(bytes);
            switch (workbook.content) {
            case ole::Content::Workbook:
                break;
            case ole::Content::NoWorkbook:
                throw ReadError{Problem::NotExcel97};
            case ole::Content::Encrypted:
                throw ReadError{Problem::Encrypted};
            case ole::Content::Broken:
                throw DamagedStream(messages::kWorkbookContainerBroken);
            case ole::Content::Oversized:
                throw DamagedStream(messages::kWorkbookStreamSize);
            }
            readStream(workbook.stream, store);
        } else if (startsWithOldBof(bytes)) {
            throw ReadError{Problem::OldFormat};
        } else if (startsWithBof(bytes)) {
            readStream(bytes, store); // a bare workbook stream, without the compound file
        } else {
            throw ReadError{Problem::NotExcel97};
        }
    } catch (const ReadError& error) {
        throw common::Refusal(problemText(error.problem, name));
    } catch (const DamagedStream& damage) {
        throw common::Refusal(messages::workbookCorrupt(name, damage.reason()));
    }
}

} // namespace spreadsheet::biff
