#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

// Reading workbooks: the first worksheet of a workbook file, read whole into memory when it is
// opened. The formats read are those of Excel 97-2003, BIFF8 and BIFF5/7 (biff_reader.h), Office
// Open XML (.xlsx, .xlsm: xlsx_reader.h) and comma-separated text (.csv: csv_reader.h); the cells
// are kept in a store of their own (cell_store.h), whatever the format.
namespace spreadsheet {

enum class ReadKind { Empty, Number, Text, Boolean, Error };

// One cell as read. `text` is the text of Text cells, "TRUE"/"FALSE" for Boolean cells and the
// error's text ("#DIV/0!", "#N/A", ...) for Error cells; formula cells are read as their cached
// result. Valid as long as the worksheet lives.
struct ReadCell {
    ReadKind kind = ReadKind::Empty;
    double number = 0;
    std::string_view text;
};

namespace detail {
class CellStore;
}

class Worksheet {
public:
    // Opens and reads the workbook: the first worksheet in tab order (chart sheets do not count).
    // The format is told by the content (a zip is an .xlsx, a compound file an .xls), a file named
    // .csv that is neither is comma-separated text. Throws common::Refusal, with a text naming the
    // file and the reason, for a missing or unreadable file, a file that is no workbook (an empty
    // file, an .xlsb, an .ods, ...), a password-protected workbook, a BIFF2-4 file, a truncated or
    // corrupted file, a workbook without a worksheet and a sheet beyond the limits of a worksheet.
    static Worksheet open(const std::string& path);
    // As open, for a workbook already in memory (a file's bytes, or a bare BIFF5/8 workbook stream);
    // `name` stands for the file in the texts of the refusals, and its extension tells a CSV.
    static Worksheet openBytes(std::string_view bytes, const std::string& name);

    Worksheet(Worksheet&&) noexcept;
    Worksheet& operator=(Worksheet&&) noexcept;
    ~Worksheet();

    // 1-based; a cell outside the sheet or never written is Empty.
    ReadCell cell(int row, int column) const;
    // Cells `firstColumn`, firstColumn + 1, ... of `row` (1-based), as cell() gives them, one for each
    // place of `cells`: the quicker way to read many cells of one row.
    void readRow(int row, int firstColumn, std::span<ReadCell> cells) const;
    // The numbers of cells `firstColumn`, firstColumn + 1, ... of `row`, one for each place of
    // `numbers`, when every one of those cells is a Number cell; false otherwise (`numbers` then
    // holds nothing to be used). The quickest way to read a row of numbers.
    bool readNumbers(int row, int firstColumn, std::span<double> numbers) const;
    // The cell as text: empty for an empty cell; a number in plain decimal notation with up to 15
    // significant digits (common::formatGeneral: 85.5, 90, 10203001), whatever its display format;
    // the text of the other kinds as in ReadCell.
    std::string text(int row, int column) const;
    // The last row and column holding a cell that is not Empty; 0 for an empty sheet.
    int lastRow() const;
    int lastColumn() const;
    const std::string& name() const;

private:
    explicit Worksheet(std::unique_ptr<detail::CellStore> store);
    std::unique_ptr<detail::CellStore> m_store;
};

} // namespace spreadsheet
