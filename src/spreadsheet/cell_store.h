#pragma once

#include "worksheet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The cells of one worksheet as a reader finds them in a workbook, whatever its format, kept for
// the lookups of Worksheet. A reader adds cells in any order, a cell also several times (the last
// one added counts), and calls finish() once after the last; then the lookups answer.
namespace spreadsheet::detail {

// The text a number shows under a number format that pads whole numbers with zeros: a format code
// whose first section is zeros alone, at least two of them ("000000000", "00000"; a backslash or
// quotes around a zero count as the zero), for a whole number from 0 to 999,999,999,999,999.
// nullopt for any other format or value. Exam numbers are written so (010201001 from the number
// 10201001 under 000000000), and the readers read such a cell of the first column as that text.
std::optional<std::string> zeroPaddedText(double value, std::string_view formatCode);

class CellStore {
public:
    // Rows and columns of the adds are 0-based, as the formats number them.

    // Room for `cells` cells in `rows` rows, when a reader knows about how many will come: the cells
    // and the rows' index then need not be moved as they grow in number. Room that no cell fills is
    // never written, and the system gives memory to a process only for the pages it writes.
    void reserve(std::size_t cells, std::size_t rows) {
        m_cells.reserve(cells);
        m_rowStarts.reserve(rows + 1);
    }

    // A Number cell with its value, a Boolean one (value 0 for FALSE, TRUE otherwise) or an Error
    // one (value: the error's code as Excel numbers them: 0x07 #DIV/0!, 0x2A #N/A, ...).
    void add(std::uint32_t row, std::uint16_t column, ReadKind kind, double value) {
        Cell cell;
        cell.row = row;
        cell.column = column;
        cell.kind = static_cast<std::uint8_t>(kind);
        cell.number = value;
        push(cell);
    }
    // A Text cell, the text copied into the store; an empty text makes no cell.
    void addText(std::uint32_t row, std::uint16_t column, std::string_view text);
    // The texts that cells share by index (a shared string table). Set before any text cell is
    // added (std::logic_error otherwise).
    void setSharedTexts(std::vector<std::string> texts);
    std::size_t sharedTextCount() const { return m_sharedTexts.size(); }
    // A Text cell showing shared text `index`, which is below sharedTextCount(); an empty text makes
    // no cell.
    void addSharedText(std::uint32_t row, std::uint16_t column, std::uint32_t index);
    void setName(std::string name) { m_name = std::move(name); }

    // Sorts the cells (unless they came in order), keeps the last of each position and indexes the
    // rows. Cells that came in order stay where they were added: the vector is not copied to its
    // exact size, as its room beyond the cells was never written.
    void finish();

    // The lookups of Worksheet, 1-based.
    ReadCell cell(int row, int column) const;
    void readRow(int row, int firstColumn, std::span<ReadCell> cells) const;
    bool readNumbers(int row, int firstColumn, std::span<double> numbers) const;
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }
    const std::string& name() const { return m_name; }

private:
    struct Cell {
        std::uint32_t row = 0; // 0-based
        std::uint16_t column = 0;
        std::uint8_t kind = 0; // ReadKind
        bool ownText = false;  // a Text cell's text is in m_ownTexts rather than m_sharedTexts
        union {
            double number;
            std::uint32_t shared; // index into m_sharedTexts
            const char* own;      // into a block of m_ownTexts: the text's length (4 bytes), its bytes
        };
        Cell() : number(0) {}
    };

    const Cell* find(int row, int column) const;
    // The index of the first cell of 1-based `row` whose 0-based column is `column` or more, and
    // the end of the row's cells; the row is within the sheet.
    std::pair<std::size_t, std::size_t> cellsFrom(int row, long long column) const;
    ReadCell readCell(const Cell& cell) const;
    std::string_view textOf(const Cell& cell) const;
    void push(const Cell& cell) {
        // Row and column in one number that orders positions as the rows and columns do.
        const std::uint64_t position = (std::uint64_t{cell.row} << 16) | cell.column;
        if (m_ordered && position >= m_nextPosition) [[likely]] {
            // In order so far: the rows are indexed as their cells come.
            if (cell.row >= m_rowsIndexed) [[unlikely]] {
                startRow(cell.row);
            }
        } else {
            m_ordered = false;
        }
        m_nextPosition = position + 1;
        m_cells.push_back(cell);
    }
    // Indexes the rows up to `row`, which the next cell starts, while the cells come in order.
    void startRow(std::uint32_t row);

    std::string m_name;
    std::vector<std::string> m_sharedTexts;
    // The texts of the cells added with addText, one after the other in blocks that never move, each
    // after its length: a text takes its bytes and four more rather than a string of its own (32
    // bytes, and memory of its own beyond 15 bytes), and a sheet of a million texts is not moved as
    // it grows. m_ownTextsLeft bytes are free at the end of the last block.
    std::vector<std::unique_ptr<char[]>> m_ownTexts;
    std::size_t m_ownTextsLeft = 0;
    std::vector<Cell> m_cells;              // sorted by position once finished
    bool m_ordered = true;                  // every cell added after the one before it
    std::uint64_t m_nextPosition = 0;       // the least position that keeps the cells in order
    std::uint32_t m_rowsIndexed = 0;        // rows in m_rowStarts while the cells come in order
    std::vector<std::uint32_t> m_rowStarts; // index of the first cell of each row, and the end
    int m_lastRow = 0;
    int m_lastColumn = 0; // while the cells come in order, the end of the columns of the rows before
};

} // namespace spreadsheet::detail
