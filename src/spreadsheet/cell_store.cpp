/*
 * Keeps a worksheet's cells as fixed-size records, with each text either copied behind a 4-byte
 * length into append-only blocks or referred to by its index in a shared table. While cells arrive
 * in increasing position, push and startRow build the row index as they come. Otherwise finish()
 * stable-sorts the cells, keeps the last cell added at each position and rebuilds m_rowStarts.
 * Lookups take a row's range from m_rowStarts, try the direct slot for a row filled from its first
 * column, and fall back to a binary search on the column.
 */
#include "cell_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace spreadsheet::detail {

// Every character of the first section must be a quote, an escaped zero or a zero, even inside
// quotes. For example, 10201001 under "000000000" counts 9 zeros, gets the 8 digits "10201001" and
// one leading zero, giving "010201001".
std::optional<std::string> zeroPaddedText(double value, std::string_view formatCode) {
    std::size_t zeros = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < formatCode.size(); ++i) {
        const char c = formatCode[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            break; // the first section is the one for positive numbers and zero
        } else if (c == '\\' && i + 1 < formatCode.size() && formatCode[i + 1] == '0') {
            ++zeros;
            ++i;
        } else if (c == '0') {
            ++zeros;
        } else {
            return std::nullopt;
        }
    }
    // The largest 15-digit number. The negated range test also rejects NaN, and it comes before
    // the whole-number test so that the int64 cast stays in range.
    constexpr double kLargest = 999999999999999.0;
    // A quote still open at the end of the section makes `quoted` true, and the format is refused.
    if (quoted || zeros < 2 || !(value >= 0 && value <= kLargest) ||
        value != static_cast<double>(static_cast<std::int64_t>(value))) {
        return std::nullopt;
    }
    std::string digits = std::to_string(static_cast<std::int64_t>(value));
    if (digits.size() < zeros) {
        digits.insert(0, zeros - digits.size(), '0');
    }
    return digits;
}

namespace {

// Any code not listed here reads as "#N/A".
const char* errorText(unsigned code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    case 0x2B:
        return "#GETTING_DATA";
    default:
        return "#N/A";
    }
}

} // namespace

namespace {

// Own texts are kept in blocks of this size; a longer text has a block of its own.
constexpr std::size_t kTextBlockBytes = 256 * 1024;
// Texts follow one another with no alignment, so their length prefix is read and written with
// memcpy rather than through a uint32 pointer.
constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

} // namespace

void CellStore::addText(std::uint32_t row, std::uint16_t column, std::string_view text) {
    if (text.empty()) {
        return; // an empty text is an empty cell
    }
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a cell's text beyond 4 GiB");
    }
    const std::size_t needed = kLengthBytes + text.size();
    char* at = nullptr;
    // The unused tail of the previous block is left behind. A text longer than a block gets a
    // block of exactly `needed` bytes, so 0 bytes are left and the next text opens a fresh block.
    if (needed > m_ownTextsLeft) {
        const std::size_t block = std::max(needed, kTextBlockBytes);
        // The block's bytes are written as texts come, not cleared first.
        m_ownTexts.push_back(std::make_unique_for_overwrite<char[]>(block));
        at = m_ownTexts.back().get();
        m_ownTextsLeft = block;
    } else {
        // Free bytes remain only in a standard-size block, so the write offset is the block size
        // minus what is left. For example, after a 100-byte text the offset is 104.
        at = m_ownTexts.back().get() + (kTextBlockBytes - m_ownTextsLeft);
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(at, &length, kLengthBytes);
    std::memcpy(at + kLengthBytes, text.data(), text.size());
    m_ownTextsLeft -= needed;
    Cell cell;
    cell.row = row;
    cell.column = column;
    cell.kind = static_cast<std::uint8_t>(ReadKind::Text);
    cell.ownText = true;
    cell.own = at;
    push(cell);
}

// Once addText has put any text into the blocks, calling this throws.
void CellStore::setSharedTexts(std::vector<std::string> texts) {
    if (!m_ownTexts.empty()) {
        throw std::logic_error("shared texts set after a text cell");
    }
    m_sharedTexts = std::move(texts);
}

// `index` must be below sharedTextCount(). As with addText, an empty text adds no cell.
void CellStore::addSharedText(std::uint32_t row, std::uint16_t column, std::uint32_t index) {
    if (m_sharedTexts[index].empty()) {
        return;
    }
    Cell cell;
    cell.row = row;
    cell.column = column;
    cell.kind = static_cast<std::uint8_t>(ReadKind::Text);
    cell.shared = index;
    push(cell);
}

std::string_view CellStore::textOf(const Cell& cell) const {
    if (!cell.ownText) {
        return m_sharedTexts[cell.shared];
    }
    std::uint32_t length = 0;
    // The length is the 4 bytes before the text, as addText wrote them.
    std::memcpy(&length, cell.own, kLengthBytes);
    return {cell.own + kLengthBytes, length};
}

// Runs from push when a cell's row is past the rows already indexed.
void CellStore::startRow(std::uint32_t row) {
    // In order, a row's last cell is in its last column.
    if (!m_cells.empty()) {
        m_lastColumn = std::max(m_lastColumn, static_cast<int>(m_cells.back().column) + 1);
    }
    // Every row from the old size up to `row` starts at the current cell count, so a skipped row
    // is empty. For example, with [0] and 3 cells, a cell of row 2 gives [0,3,3].
    m_rowStarts.resize(std::size_t{row} + 1, static_cast<std::uint32_t>(m_cells.size()));
    m_rowsIndexed = row + 1;
}

// Must run once after the last add and before any lookup, because the lookups read m_rowStarts and
// m_lastRow.
void CellStore::finish() {
    if (m_ordered) {
        // Cells added in order of position (as the formats write them) are sorted and distinct, and
        // their rows were indexed as they came.
        if (!m_cells.empty()) {
            m_lastColumn = std::max(m_lastColumn, static_cast<int>(m_cells.back().column) + 1);
        }
        // As many rows as were indexed, which is the 1-based last row. The pushed count is the end
        // of the last row.
        m_lastRow = static_cast<int>(m_rowStarts.size());
        m_rowStarts.push_back(static_cast<std::uint32_t>(m_cells.size()));
    } else {
        auto byPosition = [](const Cell& a, const Cell& b) {
            return a.row < b.row || (a.row == b.row && a.column < b.column);
        };
        // A stable sort keeps cells at the same position in the order they were added, so the loop
        // below keeps the one added last.
        std::stable_sort(m_cells.begin(), m_cells.end(), byPosition);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            // Same position as the last kept cell: the later one replaces it.
            if (kept > 0 && m_cells[kept - 1].row == m_cells[i].row && m_cells[kept - 1].column == m_cells[i].column) {
                m_cells[kept - 1] = m_cells[i];
            } else {
                m_cells[kept++] = m_cells[i];
            }
        }
        // The repeated cells dropped leave written memory behind those kept: much of it is given
        // back; a small excess is not worth the copy.
        m_cells.resize(kept);
        // Shrinks only when the spare room is more than an eighth of the kept cells. For example,
        // 1000 cells in room for 1200 are shrunk, since 200 > 125.
        if (m_cells.capacity() - m_cells.size() > m_cells.size() / 8) {
            m_cells.shrink_to_fit();
        }
        m_ordered = true;
        m_lastRow = m_cells.empty() ? 0 : static_cast<int>(m_cells.back().row) + 1;
        m_lastColumn = 0;
        m_rowStarts.assign(static_cast<std::size_t>(m_lastRow) + 1, 0);
        // Each row starts where the cells of the rows before it end.
        std::uint32_t nextRow = 0;
        for (std::size_t index = 0; index < m_cells.size(); ++index) {
            const Cell& cell = m_cells[index];
            m_lastColumn = std::max(m_lastColumn, static_cast<int>(cell.column) + 1);
            // Rows with no cells before this cell's row also start here, so each of them is an
            // empty range.
            while (nextRow <= cell.row) {
                m_rowStarts[nextRow++] = static_cast<std::uint32_t>(index);
            }
        }
        // The rows after the last cell, up to the end entry at m_lastRow, start at the cell count.
        while (nextRow <= static_cast<std::uint32_t>(m_lastRow)) {
            m_rowStarts[nextRow++] = static_cast<std::uint32_t>(m_cells.size());
        }
    }
}

// Takes 1-based arguments; the store holds 0-based positions.
const CellStore::Cell* CellStore::find(int row, int column) const {
    if (row < 1 || row > m_lastRow || column < 1 || column > m_lastColumn) {
        return nullptr;
    }
    std::uint16_t wanted = static_cast<std::uint16_t>(column - 1);
    std::size_t begin = m_rowStarts[static_cast<std::size_t>(row - 1)];
    std::size_t end = m_rowStarts[static_cast<std::size_t>(row)];
    // A row with no gaps from column 0 holds column c at begin + c.
    std::size_t guess = begin + static_cast<std::size_t>(column - 1);
    if (guess < end && m_cells[guess].column == wanted) {
        return &m_cells[guess]; // a row filled from column 1 on
    }
    auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(begin);
    auto last = m_cells.begin() + static_cast<std::ptrdiff_t>(end);
    // A row's cells are sorted by column after finish(), so a binary search finds the column.
    auto it = std::lower_bound(first, last, wanted, [](const Cell& cell, std::uint16_t c) { return cell.column < c; });
    return it != last && it->column == wanted ? &*it : nullptr;
}

ReadCell CellStore::readCell(const Cell& cell) const {
    ReadCell result;
    result.kind = static_cast<ReadKind>(cell.kind);
    switch (result.kind) {
    case ReadKind::Text:
        result.text = textOf(cell);
        break;
    case ReadKind::Number:
        result.number = cell.number;
        break;
    case ReadKind::Boolean:
        result.number = cell.number;
        // Any nonzero value reads as TRUE.
        result.text = cell.number != 0 ? "TRUE" : "FALSE";
        break;
    case ReadKind::Error:
        result.number = cell.number;
        result.text = errorText(static_cast<unsigned>(cell.number));
        break;
    case ReadKind::Empty:
        break;
    }
    return result;
}

ReadCell CellStore::cell(int row, int column) const {
    const Cell* cell = find(row, column);
    return cell == nullptr ? ReadCell{} : readCell(*cell);
}

std::pair<std::size_t, std::size_t> CellStore::cellsFrom(int row, long long column) const {
    std::size_t index = m_rowStarts[static_cast<std::size_t>(row - 1)];
    const std::size_t end = m_rowStarts[static_cast<std::size_t>(row)];
    // A negative column never matches here and skips the search, so `index` stays at the row's
    // first cell.
    if (column >= 0 && index + static_cast<std::size_t>(column) < end &&
        m_cells[index + static_cast<std::size_t>(column)].column == column) {
        return {index + static_cast<std::size_t>(column), end}; // a row filled from column 1 on
    }
    if (column > 0) {
        index = static_cast<std::size_t>(
            std::lower_bound(m_cells.begin() + static_cast<std::ptrdiff_t>(index),
                             m_cells.begin() + static_cast<std::ptrdiff_t>(end), column,
                             [](const Cell& cell, long long wanted) { return cell.column < wanted; }) -
            m_cells.begin());
    }
    return {index, end};
}

void CellStore::readRow(int row, int firstColumn, std::span<ReadCell> cells) const {
    // Every slot is cleared first, so columns without a cell read as Empty.
    std::fill(cells.begin(), cells.end(), ReadCell{});
    if (row < 1 || row > m_lastRow || cells.empty()) {
        return;
    }
    // The row's cells are in column order: one walk along them fills the wanted columns.
    const long long first = static_cast<long long>(firstColumn) - 1; // 0-based
    const long long last = first + static_cast<long long>(cells.size()) - 1;
    // For example, firstColumn 3 with 4 slots gives columns 2 to 5, and a cell in column 4 fills
    // cells[2].
    for (auto [index, end] = cellsFrom(row, first); index < end; ++index) {
        const Cell& cell = m_cells[index];
        if (cell.column > last) {
            break;
        }
        if (cell.column >= first) {
            ReadCell& read = cells[static_cast<std::size_t>(cell.column - first)];
            // Number and Text cells are filled directly with the same values readCell would give.
            if (cell.kind == static_cast<std::uint8_t>(ReadKind::Number)) {
                read.kind = ReadKind::Number;
                read.number = cell.number;
            } else if (cell.kind == static_cast<std::uint8_t>(ReadKind::Text)) {
                read.kind = ReadKind::Text;
                read.text = textOf(cell);
            } else {
                read = readCell(cell);
            }
        }
    }
}

bool CellStore::readNumbers(int row, int firstColumn, std::span<double> numbers) const {
    if (row < 1 || row > m_lastRow || firstColumn < 1) {
        // An out-of-range request succeeds only when no numbers are wanted.
        return numbers.empty();
    }
    const long long first = static_cast<long long>(firstColumn) - 1; // 0-based
    const auto [index, end] = cellsFrom(row, first);
    // Every wanted column holds a cell, so they are the next cells of the row, one after the other.
    if (end - index < numbers.size()) {
        return false;
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const Cell& cell = m_cells[index + i];
        if (cell.column != first + static_cast<long long>(i) ||
            cell.kind != static_cast<std::uint8_t>(ReadKind::Number)) {
            // Slots before the failing column have already been written.
            return false;
        }
        numbers[i] = cell.number;
    }
    return true;
}

} // namespace spreadsheet::detail
