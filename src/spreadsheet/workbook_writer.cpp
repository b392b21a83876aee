/*
 * Turns one Sheet into an Excel 97-2003 workbook stream and saves it. workbookStream resolves
 * every cell's look in cellTable, which registers fonts and XF records with Styles and texts with
 * SharedStrings in the order cells first need them. cellTable writes ROW and cell records in
 * blocks of 32 rows through RowWriter, and it must run before the workbook globals are written,
 * because those globals carry what it collected. The sheet substream follows the globals, whose
 * BOUNDSHEET offset is patched once their size is known. saveWorkbook checks the extent and the
 * texts first, so a refused sheet never reaches the writer.
 */
#include "workbook_writer.h"

#include "atomic_file.h"
#include "biff_records.h"
#include "common/errors.h"
#include "common/messages.h"
#include "compound_file.h"
#include "sheet_impl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

namespace spreadsheet::detail {

namespace {

namespace rec = biff::record;

constexpr int kDigitWidthPixels = 8; // of 宋体 12, the default font
// Fixed by the order of Styles::write: XFs 0 to 14 are style XFs, 15 is the default cell XF, and
// xf() hands out 16 onward, so changing that order breaks every cell's format.
constexpr std::uint16_t kDefaultXf = 15;
constexpr std::uint16_t kFirstCellXf = 16;
// Custom number format indices, defined in Styles::write with the codes "0" and "0.0" and used by
// xf() for Whole and OneDecimal.
constexpr std::uint16_t kWholeFormat = 164;
constexpr std::uint16_t kOneDecimalFormat = 165;
// Rows go out in blocks by (row - 1) / 32, with each block's ROW records written before its cells.
constexpr int kRowsPerBlock = 32;

// A resolved look packed into one number: font name index (16 bits), size (9 bits), borders,
// centred horizontally, centred vertically.
using LookKey = std::uint32_t;

// Bits 0 to 15 hold the font name index, 16 to 24 the size, 25 borders, and 26 and 27 whether the
// horizontal and vertical alignments are Center; any other alignment packs as 0. Bits 28 and up
// stay free for xf() to add the number format. Example: name 0, size 12, borders and both centred
// give 12 << 16 | 7 << 25.
LookKey packLook(const int values[kPropertyCount]) {
    // The font name index has 16 bits of the key; more font names would need more fonts than the
    // 16-bit font indices of the XF records reach anyway.
    return static_cast<LookKey>(biff::narrowField<std::uint16_t>(values[0])) | (static_cast<LookKey>(values[1]) << 16) |
           (static_cast<LookKey>(values[2] != 0) << 25) |
           (static_cast<LookKey>(values[3] == static_cast<int>(HorizontalAlignment::Center)) << 26) |
           (static_cast<LookKey>(values[4] == static_cast<int>(VerticalAlignment::Center)) << 27);
}

// The look of a cell that no setting touches; xf() maps it with General to XF 15 without creating
// a record.
LookKey defaultLook() {
    return packLook(kDefaultValues);
}

int lookFontName(LookKey key) {
    return static_cast<int>(key & 0xFFFF);
}
int lookFontSize(LookKey key) {
    return static_cast<int>((key >> 16) & 0x1FF);
}

// Fonts and XF records in the order they are first needed.
class Styles {
public:
    // Keeps a reference to the sheet data for its font names, so the data must outlive this
    // object.
    explicit Styles(const SheetData& data) : m_data(data) {}

    // Keys the look together with the number format in bits 28 and up, then returns a known XF or
    // records a new one with the next index from 16, creating its font on the way. Example on a
    // fresh Styles: the first look with a non-default font gets XF 16 and font 5, and another look
    // with that font but different borders gets XF 17 and reuses font 5.
    std::uint16_t xf(LookKey look, NumberFormat format) {
        std::uint32_t key = look | (static_cast<std::uint32_t>(format) << 28);
        if (look == defaultLook() && format == NumberFormat::General) {
            return kDefaultXf;
        }
        auto found = m_xfs.find(key);
        if (found != m_xfs.end()) {
            return found->second;
        }
        biff::XfLook xf;
        xf.font = font(lookFontName(look), lookFontSize(look));
        xf.numberFormat = format == NumberFormat::Whole        ? kWholeFormat
                          : format == NumberFormat::OneDecimal ? kOneDecimalFormat
                                                               : 0;
        xf.borders = (look >> 25) & 1;
        xf.horizontal = ((look >> 26) & 1) ? 2 : 0;
        xf.vertical = ((look >> 27) & 1) ? 1 : 2;
        // Counting from kFirstCellXf matches Styles::write, which writes m_cellXfs right after the
        // default cell XF 15.
        std::uint16_t index = biff::narrowField<std::uint16_t>(kFirstCellXf + m_cellXfs.size());
        m_cellXfs.push_back(xf);
        m_xfs.emplace(key, index);
        return index;
    }

    // The record order fixes every index. Four copies of the default font come first, so the pairs
    // of m_fonts land at 5, 6 and so on. Then come the two number formats, fifteen style XFs, the
    // default cell XF, the added XFs, and finally the style record.
    void write(biff::RecordStream& out) const {
        // Fonts 0 to 3 are the default font, as Excel writes them; index 4 does not exist.
        for (int i = 0; i < 4; ++i) {
            biff::font(out, kDefaultFontName, kDefaultFontSize);
        }
        for (const auto& [name, size] : m_fonts) {
            biff::font(out, m_data.fontNames[static_cast<std::size_t>(name)], size);
        }
        biff::format(out, kWholeFormat, "0");
        biff::format(out, kOneDecimalFormat, "0.0");
        // Style XFs: 0 is the Normal style; 1 to 14 the outline styles Excel always carries.
        biff::styleXf(out, 0, 0);
        static constexpr std::uint16_t kStyleFonts[14] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (std::uint16_t font : kStyleFonts) {
            biff::styleXf(out, font, 0xF4);
        }
        biff::cellXf(out, biff::XfLook{});
        for (const biff::XfLook& xf : m_cellXfs) {
            biff::cellXf(out, xf);
        }
        biff::normalStyle(out);
    }

    int fontSizeOf(LookKey look) const { return lookFontSize(look); }

private:
    // Name index 0 at the default size is font 0; any other pair is looked up linearly in m_fonts,
    // appended if new, and given index 5 plus its position.
    std::uint16_t font(int name, int size) {
        if (name == 0 && size == kDefaultFontSize) {
            return 0;
        }
        std::pair<int, int> key{name, size};
        auto found = std::find(m_fonts.begin(), m_fonts.end(), key);
        // Taken before push_back, so for a new pair it equals the old size, which is the position
        // the pair is appended at.
        std::size_t index = static_cast<std::size_t>(found - m_fonts.begin());
        if (found == m_fonts.end()) {
            m_fonts.push_back(key);
        }
        return biff::narrowField<std::uint16_t>(5 + index);
    }

    const SheetData& m_data;
    std::vector<std::pair<int, int>> m_fonts; // fonts 5, 6, ...
    std::vector<biff::XfLook> m_cellXfs;      // XF 16, 17, ...
    // Maps the look plus number format, keyed as in xf(), to the XF index handed out.
    std::unordered_map<std::uint32_t, std::uint16_t> m_xfs;
};

// The shared strings in the order cells first use them.
class SharedStrings {
public:
    // Holds one slot per stored text, -1 until a cell uses it.
    explicit SharedStrings(const SheetData& data) : m_data(data), m_index(data.texts.size(), -1) {}

    // Counts every use, repeats included, for the SST header, and numbers a text on its first use.
    // Example: texts 7, 3, 7 get indices 0, 1, 0 and leave 3 references.
    std::uint32_t use(std::uint32_t text) {
        ++m_references;
        std::int64_t& index = m_index[text];
        if (index < 0) {
            index = static_cast<std::int64_t>(m_strings.size());
            m_strings.push_back(biff::utf8ToUtf16(m_data.texts[text]));
        }
        return static_cast<std::uint32_t>(index);
    }
    // EXTSST needs the bucket positions that sst returns, so it must come after it.
    void write(biff::RecordStream& out) const {
        std::uint16_t bucketSize = biff::sstBucketSize(m_strings.size());
        std::vector<biff::SstBucket> buckets = biff::sst(out, m_strings, m_references, bucketSize);
        biff::extSst(out, bucketSize, buckets);
    }

private:
    const SheetData& m_data;
    std::vector<std::int64_t> m_index;
    std::vector<std::u16string> m_strings;
    std::uint32_t m_references = 0;
};

// Cells of one row written as runs: MULRK for neighbouring RK numbers, MULBLANK for neighbouring
// formatted empty cells.
class RowWriter {
public:
    explicit RowWriter(biff::RecordStream& out) : m_out(out) {}

    // Forgets the column span of the previous row; finish must already have flushed that row's
    // pending runs, or they would be written under this row's number.
    void start(std::uint16_t row) {
        m_row = row;
        m_first = -1;
        m_end = 0;
    }
    // Pending blanks are flushed first so records stay in column order, and a gap ends the current
    // run. Example: RK numbers at columns 2, 3, 4 and 6 give a MULRK for 2 to 4 when 6 arrives,
    // and then 6 alone becomes an RK record.
    void rk(std::uint16_t column, std::uint16_t xf, std::uint32_t value) {
        flushBlanks();
        if (!m_rks.empty() && m_rkStart + m_rks.size() != column) {
            flushRks();
        }
        if (m_rks.empty()) {
            m_rkStart = column;
        }
        m_rks.push_back({xf, value});
        note(column);
    }
    void blank(std::uint16_t column, std::uint16_t xf) {
        flushRks();
        if (!m_blanks.empty() && m_blankStart + m_blanks.size() != column) {
            flushBlanks();
        }
        if (m_blanks.empty()) {
            m_blankStart = column;
        }
        m_blanks.push_back(xf);
        note(column);
    }
    // A NUMBER or LABELSST record breaks both runs, so both are flushed before it.
    void number(std::uint16_t column, std::uint16_t xf, double value) {
        flushAll();
        biff::number(m_out, m_row, column, xf, value);
        note(column);
    }
    void label(std::uint16_t column, std::uint16_t xf, std::uint32_t index) {
        flushAll();
        biff::labelSst(m_out, m_row, column, xf, index);
        note(column);
    }
    void finish() { flushAll(); }
    int firstColumn() const { return m_first; }
    int endColumn() const { return m_end; }

private:
    // Columns arrive in increasing order, so the first one noted is the row's first column and the
    // last one plus one is its end.
    void note(std::uint16_t column) {
        if (m_first < 0) {
            m_first = column;
        }
        m_end = column + 1;
    }
    void flushAll() {
        flushRks();
        flushBlanks();
    }
    // One value makes a plain RK record and more make a MULRK; the run is cleared either way.
    void flushRks() {
        if (m_rks.size() == 1) {
            biff::rk(m_out, m_row, m_rkStart, m_rks[0].xf, m_rks[0].rk);
        } else if (!m_rks.empty()) {
            biff::mulRk(m_out, m_row, m_rkStart, m_rks.data(), m_rks.size());
        }
        m_rks.clear();
    }
    void flushBlanks() {
        if (m_blanks.size() == 1) {
            biff::blank(m_out, m_row, m_blankStart, m_blanks[0]);
        } else if (!m_blanks.empty()) {
            biff::mulBlank(m_out, m_row, m_blankStart, m_blanks.data(), m_blanks.size());
        }
        m_blanks.clear();
    }

    biff::RecordStream& m_out;
    std::uint16_t m_row = 0;
    int m_first = -1;
    int m_end = 0;
    std::vector<biff::RkCell> m_rks;
    std::uint16_t m_rkStart = 0;
    std::vector<std::uint16_t> m_blanks;
    std::uint16_t m_blankStart = 0;
};

// Applies a setting to the per-column property values of columns 1 to width.
void paint(const Setting& setting, int width, std::vector<int> (&values)[kPropertyCount]) {
    // Clamping to 1 to width keeps a wider range inside the vectors, which must hold width + 1
    // entries with index 0 unused.
    int first = std::max(1, setting.range.firstColumn);
    int last = std::min(width, setting.range.lastColumn);
    std::vector<int>& column = values[static_cast<int>(setting.property)];
    for (int c = first; c <= last; ++c) {
        column[static_cast<std::size_t>(c)] = setting.value;
    }
}

// Holds the row blocks as bytes and the zero-based bounds of rows that hold a cell record, ends
// exclusive; firstRow and firstColumn stay -1 when no cell is written.
struct CellTable {
    std::string records;
    int firstRow = -1;
    int endRow = 0;
    int firstColumn = -1;
    int endColumn = 0;
};

// Rows and cells of the sheet. Every cell is written with the XF of its resolved look; an empty
// cell gets a BLANK record where the look a spreadsheet gives it from its row's or column's format
// (the row's first, as Excel does) differs from its resolved look. The resolved looks are constant
// between the rows where a setting starts or ends, so they are computed once per such band.
CellTable cellTable(const SheetData& data, int lastRow, int width, Styles& styles, SharedStrings& strings,
                    std::vector<std::uint16_t>& columnXfs, std::vector<bool>& columnFormatted) {
    // Whole-column settings hold for every row; the rest, whole-row and cell ranges, are swept by
    // their first row.
    std::vector<std::size_t> columnSettings;
    std::vector<std::size_t> rowSettings; // row and cell-level settings, by first row
    for (std::size_t i = 0; i < data.settings.size(); ++i) {
        if (coversWholeColumns(data.settings[i].range)) {
            columnSettings.push_back(i);
        } else {
            rowSettings.push_back(i);
        }
    }
    std::stable_sort(rowSettings.begin(), rowSettings.end(), [&](std::size_t a, std::size_t b) {
        return data.settings[a].range.firstRow < data.settings[b].range.firstRow;
    });

    // The columns' own formats: what an empty cell of a column shows.
    std::vector<int> values[kPropertyCount];
    // Column formats are computed for all kMaxColumns columns, index 0 unused, because COLINFO is
    // written for every formatted column, not only those within width.
    for (int p = 0; p < kPropertyCount; ++p) {
        values[p].assign(static_cast<std::size_t>(kMaxColumns) + 1, kDefaultValues[p]);
    }
    columnFormatted.assign(static_cast<std::size_t>(kMaxColumns) + 1, false);
    for (std::size_t i : columnSettings) {
        paint(data.settings[i], kMaxColumns, values);
        for (int c = data.settings[i].range.firstColumn; c <= std::min(kMaxColumns, data.settings[i].range.lastColumn);
             ++c) {
            columnFormatted[static_cast<std::size_t>(c)] = true;
        }
    }
    // Each formatted column gets its packed look and an XF, which workbookStream puts in its
    // COLINFO; other columns keep the default XF 15.
    std::vector<LookKey> columnLook(static_cast<std::size_t>(kMaxColumns) + 1, defaultLook());
    columnXfs.assign(static_cast<std::size_t>(kMaxColumns) + 1, kDefaultXf);
    for (int c = 1; c <= kMaxColumns; ++c) {
        if (columnFormatted[static_cast<std::size_t>(c)]) {
            int look[kPropertyCount];
            for (int p = 0; p < kPropertyCount; ++p) {
                look[p] = values[p][static_cast<std::size_t>(c)];
            }
            columnLook[static_cast<std::size_t>(c)] = packLook(look);
            columnXfs[static_cast<std::size_t>(c)] =
                styles.xf(columnLook[static_cast<std::size_t>(c)], NumberFormat::General);
        }
    }

    // The rows where the active row and cell-level settings change.
    std::vector<int> breaks{1, lastRow + 1};
    // A setting's first row and the row after its last start new bands, so the same settings are
    // active throughout a band. Example: lastRow 12 with settings on rows 2 to 10 and on row 1
    // gives breaks 1, 2, 11, 13, and so the bands are row 1, rows 2 to 10 and rows 11 to 12.
    for (std::size_t i : rowSettings) {
        const Range& r = data.settings[i].range;
        if (r.firstRow <= lastRow) {
            breaks.push_back(r.firstRow);
        }
        if (r.lastRow + 1 <= lastRow) {
            breaks.push_back(r.lastRow + 1);
        }
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

    CellTable table;
    biff::RecordStream rows;
    biff::RecordStream cells;
    biff::RecordStream out;
    out.reserve(data.rows.size() * static_cast<std::size_t>(std::max(width, 1)) * 12 + 1024);
    // Cell records go to cells and ROW records to rows; flushBlock appends a block's rows and then
    // its cells to out.
    RowWriter writer(cells);

    std::vector<std::size_t> active;
    std::size_t nextSetting = 0;
    std::vector<LookKey> look(static_cast<std::size_t>(width) + 1);
    std::vector<bool> needsBlank(static_cast<std::size_t>(width) + 1);
    // Holds, per column, the XF of each number format, -1 until first asked; it is reset for every
    // band because the looks change.
    std::vector<std::array<int, 3>> xfCache(static_cast<std::size_t>(width) + 1);
    int blockRows = 0;
    // The block of the last written row, so skipped rows never start a block early.
    int blockIndex = -1;
    auto flushBlock = [&] {
        out.bytes(rows.data());
        out.bytes(cells.data());
        rows = biff::RecordStream();
        cells = biff::RecordStream();
        blockRows = 0;
    };

    for (std::size_t band = 0; band + 1 < breaks.size(); ++band) {
        int bandFirst = breaks[band];
        int bandEnd = breaks[band + 1];
        // Settings are taken in first-row order as soon as they start and dropped once they end
        // before the band; the breaks make each active setting cover the whole band.
        while (nextSetting < rowSettings.size() &&
               data.settings[rowSettings[nextSetting]].range.firstRow <= bandFirst) {
            active.push_back(rowSettings[nextSetting++]);
        }
        std::erase_if(active, [&](std::size_t i) { return data.settings[i].range.lastRow < bandFirst; });
        // Sorting by index restores call order, which the merge with columnSettings below relies
        // on.
        std::sort(active.begin(), active.end());

        // Resolve: column settings and active settings together, in the order of the calls.
        for (int p = 0; p < kPropertyCount; ++p) {
            values[p].assign(static_cast<std::size_t>(width) + 1, kDefaultValues[p]);
        }
        int rowValues[kPropertyCount];
        std::copy(std::begin(kDefaultValues), std::end(kDefaultValues), rowValues);
        bool rowFormatted = false;
        std::size_t ci = 0;
        std::size_t ai = 0;
        // Both lists hold ascending indices, so taking the smaller each time replays the settings
        // in call order, and a later paint overwrites an earlier one. Example: column 3 centred
        // first and row 4 set to General later leave (4, 3) General and (5, 3) centred.
        while (ci < columnSettings.size() || ai < active.size()) {
            std::size_t next = 0;
            if (ai >= active.size() || (ci < columnSettings.size() && columnSettings[ci] < active[ai])) {
                next = columnSettings[ci++];
            } else {
                next = active[ai++];
                // A whole-row setting also gives the row a format of its own, which spreadsheets
                // show in its empty cells.
                if (coversWholeRows(data.settings[next].range)) {
                    rowFormatted = true;
                    rowValues[static_cast<int>(data.settings[next].property)] = data.settings[next].value;
                }
            }
            paint(data.settings[next], width, values);
        }
        LookKey rowLook = packLook(rowValues);
        bool anyBlank = false;
        for (int c = 1; c <= width; ++c) {
            int v[kPropertyCount];
            for (int p = 0; p < kPropertyCount; ++p) {
                v[p] = values[p][static_cast<std::size_t>(c)];
            }
            look[static_cast<std::size_t>(c)] = packLook(v);
            // What a spreadsheet shows in an empty cell: the row's format first, else the
            // column's, else the default. An empty cell needs a BLANK record only where its
            // resolved look differs, as for a bordered cell range.
            LookKey shown = rowFormatted                                   ? rowLook
                            : columnFormatted[static_cast<std::size_t>(c)] ? columnLook[static_cast<std::size_t>(c)]
                                                                           : defaultLook();
            needsBlank[static_cast<std::size_t>(c)] = look[static_cast<std::size_t>(c)] != shown;
            anyBlank = anyBlank || needsBlank[static_cast<std::size_t>(c)];
            xfCache[static_cast<std::size_t>(c)] = {-1, -1, -1};
        }
        // -1 leaves the ROW record without a format of its own.
        int rowXf = rowFormatted ? styles.xf(rowLook, NumberFormat::General) : -1;
        // Creates XFs, and their fonts, only for looks that a record actually uses, in first-use
        // order.
        auto xfOf = [&](int c, NumberFormat format) {
            int& cached = xfCache[static_cast<std::size_t>(c)][static_cast<std::size_t>(format)];
            if (cached < 0) {
                cached = styles.xf(look[static_cast<std::size_t>(c)], format);
            }
            return static_cast<std::uint16_t>(cached);
        };

        for (int r = bandFirst; r < bandEnd; ++r) {
            // Stored rows may end before lastRow; the rows past them have no values.
            const std::vector<StoredCell>* stored =
                r <= static_cast<int>(data.rows.size()) ? &data.rows[static_cast<std::size_t>(r - 1)] : nullptr;
            bool hasValues = stored != nullptr && !stored->empty();
            // A row with no values, no blank to write and no format of its own produces no record.
            if (!hasValues && !anyBlank && !rowFormatted) {
                continue;
            }
            // Block numbers come from the row number, with rows 1 to 32 in block 0, and a new
            // block flushes the previous one only if that one wrote a row.
            if ((r - 1) / kRowsPerBlock != blockIndex) {
                if (blockRows > 0) {
                    flushBlock();
                }
                blockIndex = (r - 1) / kRowsPerBlock;
            }
            std::uint16_t row = static_cast<std::uint16_t>(r - 1);
            writer.start(row);
            // A formatted row's own font sets the height only while it has no cell; the first cell
            // written resets it to the tallest font among the cells. Example: a 12-point row whose
            // cells are all 9-point gets the 9-point height.
            int tallest = rowFormatted ? lookFontSize(rowLook) : kDefaultFontSize;
            bool anyCell = false;
            for (int c = 1; c <= width; ++c) {
                const StoredCell* cell = hasValues && c <= static_cast<int>(stored->size())
                                             ? &(*stored)[static_cast<std::size_t>(c - 1)]
                                             : nullptr;
                std::uint16_t column = static_cast<std::uint16_t>(c - 1);
                if (cell != nullptr && cell->kind == CellKind::Number) {
                    std::uint16_t xf = xfOf(c, cell->format);
                    std::uint32_t rk = 0;
                    // Numbers that fit an RK value go out in that compact form; any other number
                    // goes out as a NUMBER record.
                    if (biff::toRk(cell->number, rk)) {
                        writer.rk(column, xf, rk);
                    } else {
                        writer.number(column, xf, cell->number);
                    }
                } else if (cell != nullptr && cell->kind == CellKind::Text) {
                    writer.label(column, xfOf(c, NumberFormat::General), strings.use(cell->text));
                } else if (needsBlank[static_cast<std::size_t>(c)]) {
                    writer.blank(column, xfOf(c, NumberFormat::General));
                } else {
                    // Nothing is written here, so this column neither widens the span nor counts
                    // for the height.
                    continue;
                }
                if (!anyCell) {
                    tallest = 0;
                    anyCell = true;
                }
                tallest = std::max(tallest, lookFontSize(look[static_cast<std::size_t>(c)]));
            }
            writer.finish();
            // A formatted row with no cell still gets a ROW record with columns 0 to 0, which
            // keeps its format and height.
            if (!anyCell && !rowFormatted) {
                continue;
            }
            int first = anyCell ? writer.firstColumn() : 0;
            int end = anyCell ? writer.endColumn() : 0;
            biff::row(rows, row, static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(end),
                      rowHeightTwips(tallest), rowXf);
            ++blockRows;
            // Only rows with cells count toward the DIMENSIONS bounds.
            if (anyCell) {
                if (table.firstRow < 0) {
                    table.firstRow = row;
                }
                table.endRow = row + 1;
                table.firstColumn = table.firstColumn < 0 ? first : std::min(table.firstColumn, first);
                table.endColumn = std::max(table.endColumn, end);
            }
        }
    }
    // The loop flushes a block only when the next one starts, so the last block is flushed here.
    if (blockRows > 0) {
        flushBlock();
    }
    table.records = out.take();
    return table;
}

} // namespace

// Converts characters to pixels at 8 per digit plus 5 pixels of padding, then to 1/256 of a digit
// width, capped at 65535; zero or less gives 0. Example: 6 characters are 53 pixels, and 53 * 256
// / 8 = 1696.
std::uint16_t columnWidthUnits(int characters) {
    if (characters <= 0) {
        return 0;
    }
    int pixels = characters * kDigitWidthPixels + 5;
    return static_cast<std::uint16_t>(std::min(65535, pixels * 256 / kDigitWidthPixels));
}

std::uint16_t rowHeightTwips(int points) {
    // A row of automatic height is the font's line height in pixels at 96 dpi (1.125 em, rounded
    // up) plus one pixel; a pixel is 15 twips.
    int pixels = (points * 96 * 9 + 72 * 8 - 1) / (72 * 8) + 1;
    return static_cast<std::uint16_t>(std::clamp(pixels * 15, 2, 8192));
}

// Widens the cell extent by every setting and width: a whole-column setting adds only its first
// row, a whole-row setting only its first column, any other range its far corner, and the widths
// their largest column. Unlike lastRow, this counts whole rows and columns, so the limits are
// checked against it.
Extent sheetExtent(const Sheet& sheet) {
    const SheetData& data = SheetAccess::data(sheet);
    Extent extent{sheet.lastRow(), sheet.lastColumn()};
    for (const Setting& setting : data.settings) {
        extent.rows =
            std::max(extent.rows, coversWholeColumns(setting.range) ? setting.range.firstRow : setting.range.lastRow);
        extent.columns = std::max(extent.columns, coversWholeRows(setting.range) ? setting.range.firstColumn
                                                                                 : setting.range.lastColumn);
    }
    if (!data.widths.empty()) {
        extent.columns = std::max(extent.columns, data.widths.rbegin()->first);
    }
    return extent;
}

// A sheet beyond the limits throws std::logic_error here; saveWorkbook refuses such a sheet
// earlier with a Refusal.
std::string workbookStream(const Sheet& sheet) {
    const SheetData& data = SheetAccess::data(sheet);
    Extent extent = sheetExtent(sheet);
    if (extent.rows > kMaxRows || extent.columns > kMaxColumns) {
        throw std::logic_error("the sheet exceeds the limits of the format");
    }
    // Whole-row settings reach beyond the cells: their rows are written too.
    int lastRow = extent.rows;
    // Width covers every range except whole-row ones, capped at kMaxColumns, so cells reached by
    // whole-column or cell-range settings get resolved.
    int width = 0;
    for (const Setting& setting : data.settings) {
        if (coversWholeRows(setting.range)) {
            lastRow = std::max(lastRow, std::min(setting.range.lastRow, kMaxRows));
        } else {
            width = std::max(width, std::min(setting.range.lastColumn, kMaxColumns));
        }
    }
    width = std::max(width, extent.columns);

    // Filled by cellTable and written with the globals below.
    Styles styles(data);
    SharedStrings strings(data);
    std::vector<std::uint16_t> columnXfs;
    std::vector<bool> columnFormatted;
    CellTable table = cellTable(data, lastRow, width, styles, strings, columnXfs, columnFormatted);

    biff::RecordStream sheetStream;
    sheetStream.reserve(table.records.size() + 4096);
    biff::bof(sheetStream, biff::kBofWorksheet);
    biff::u16Record(sheetStream, rec::kCalcMode, 1);
    biff::u16Record(sheetStream, rec::kCalcCount, 100);
    biff::u16Record(sheetStream, rec::kRefMode, 1);
    biff::u16Record(sheetStream, rec::kIteration, 0);
    biff::delta(sheetStream, 0.001);
    biff::u16Record(sheetStream, rec::kSaveRecalc, 1);
    biff::u16Record(sheetStream, rec::kGridSet, 1);
    biff::defaultRowHeight(sheetStream, rowHeightTwips(kDefaultFontSize));
    biff::u16Record(sheetStream, rec::kWsBool, 0x04C1);
    biff::u16Record(sheetStream, rec::kDefColWidth, 8);
    // COLINFO for every column with a width or a format, neighbours with equal settings together.
    for (int c = 1; c <= kMaxColumns;) {
        auto widthOf = [&](int column) {
            auto found = data.widths.find(column);
            return found != data.widths.end() ? found->second : -1;
        };
        // Columns with neither a width nor a format need no COLINFO.
        int w = widthOf(c);
        std::uint16_t xf = columnXfs[static_cast<std::size_t>(c)];
        if (w < 0 && !columnFormatted[static_cast<std::size_t>(c)]) {
            ++c;
            continue;
        }
        int last = c;
        // Neighbours with the same width, XF and formatted flag share one record. Example: columns
        // 2 to 5, centred and without a width, give one COLINFO for zero-based 1 to 4.
        while (last < kMaxColumns && widthOf(last + 1) == w && columnXfs[static_cast<std::size_t>(last + 1)] == xf &&
               columnFormatted[static_cast<std::size_t>(last + 1)] == columnFormatted[static_cast<std::size_t>(c)]) {
            ++last;
        }
        // The last argument says whether the sheet set a width; a column without one is written at
        // 8 characters.
        biff::colInfo(sheetStream, static_cast<std::uint16_t>(c - 1), static_cast<std::uint16_t>(last - 1),
                      columnWidthUnits(w >= 0 ? w : 8), xf, w >= 0);
        c = last + 1;
    }
    // An empty sheet gets all-zero bounds; otherwise the table's zero-based bounds are written,
    // ends exclusive.
    if (table.firstRow < 0) {
        biff::dimensions(sheetStream, 0, 0, 0, 0);
    } else {
        biff::dimensions(sheetStream, static_cast<std::uint32_t>(table.firstRow),
                         static_cast<std::uint32_t>(table.endRow), static_cast<std::uint16_t>(table.firstColumn),
                         static_cast<std::uint16_t>(table.endColumn));
    }
    sheetStream.bytes(table.records);
    // Frees the block bytes once they have been copied into the sheet stream.
    table.records = std::string();
    biff::window2(sheetStream);
    const Range& s = data.selection;
    // Clamps the stored selection into the grid and makes it zero-based, so even a selection past
    // the limits is written.
    auto clampRow = [](int row) { return static_cast<std::uint16_t>(std::clamp(row, 1, kMaxRows) - 1); };
    auto clampColumn = [](int column) { return static_cast<std::uint16_t>(std::clamp(column, 1, kMaxColumns) - 1); };
    biff::selection(sheetStream,
                    {clampRow(s.firstRow), clampRow(s.lastRow), clampColumn(s.firstColumn), clampColumn(s.lastColumn)});
    std::vector<biff::CellRange> merges;
    merges.reserve(data.merges.size());
    for (const Range& m : data.merges) {
        merges.push_back({static_cast<std::uint16_t>(m.firstRow - 1), static_cast<std::uint16_t>(m.lastRow - 1),
                          static_cast<std::uint16_t>(m.firstColumn - 1), static_cast<std::uint16_t>(m.lastColumn - 1)});
    }
    biff::mergedCells(sheetStream, merges);
    biff::eof(sheetStream);

    biff::RecordStream out;
    out.reserve(sheetStream.size() + 65536);
    biff::bof(out, biff::kBofWorkbookGlobals);
    biff::u16Record(out, rec::kCodePage, 1200);
    biff::u16Record(out, rec::kWindowProtect, 0);
    biff::u16Record(out, rec::kProtect, 0);
    biff::u16Record(out, rec::kPassword, 0);
    biff::window1(out);
    biff::u16Record(out, rec::kBackup, 0);
    biff::u16Record(out, rec::kHideObj, 0);
    biff::u16Record(out, rec::kDateMode, 0);
    biff::u16Record(out, rec::kPrecision, 1);
    biff::u16Record(out, rec::kBookBool, 0);
    styles.write(out);
    // Returns where the sheet offset field lies; the offset is patched once the globals are
    // complete.
    std::size_t sheetPosition = biff::boundSheet(out, biff::utf8ToUtf16(data.name));
    biff::country(out, 1, 86);
    // Written after cellTable, which has registered every text and counted every use.
    strings.write(out);
    biff::eof(out);
    // The sheet stream is appended right after the globals' EOF, so the globals' size is its
    // offset.
    out.patchU32(sheetPosition, biff::narrowField<std::uint32_t>(out.size()));
    out.bytes(sheetStream.data());
    return out.take();
}

// Finds the first cell, in row then column order, whose text has more UTF-16 units than the format
// allows, and reports its 1-based row and column and the unit count.
std::optional<LongText> firstTooLongText(const Sheet& sheet) {
    const SheetData& data = SheetAccess::data(sheet);
    // A text has at most as many UTF-16 units as UTF-8 bytes: only longer texts need counting, and
    // only when one of them is too long are the cells searched for it.
    std::unordered_map<std::uint32_t, std::size_t> tooLong;
    for (std::size_t i = 0; i < data.texts.size(); ++i) {
        if (data.texts[i].size() > static_cast<std::size_t>(kMaxCellTextLength)) {
            std::size_t units = biff::utf16Length(data.texts[i]);
            if (units > static_cast<std::size_t>(kMaxCellTextLength)) {
                tooLong.emplace(static_cast<std::uint32_t>(i), units);
            }
        }
    }
    if (tooLong.empty()) {
        return std::nullopt;
    }
    for (std::size_t r = 0; r < data.rows.size(); ++r) {
        for (std::size_t c = 0; c < data.rows[r].size(); ++c) {
            const StoredCell& cell = data.rows[r][c];
            if (cell.kind != CellKind::Text) {
                continue;
            }
            auto found = tooLong.find(cell.text);
            if (found != tooLong.end()) {
                return LongText{static_cast<int>(r) + 1, static_cast<int>(c) + 1, found->second};
            }
        }
    }
    return std::nullopt; // the texts are no longer in any cell
}

} // namespace spreadsheet::detail

namespace spreadsheet {

// Appends .xls only when the path has no extension, so a.txt stays a.txt.
std::string workbookFileName(const std::string& path) {
    std::filesystem::path target(path);
    if (!target.has_extension()) {
        target += ".xls";
    }
    return target.string();
}

// Each refusal names the file actually written. Too many rows are checked first, then too many
// columns, then the first text that is too long, and each is raised as a Refusal before any bytes
// exist.
std::string saveWorkbook(const Sheet& sheet, const std::string& path) {
    const std::string name = workbookFileName(path);
    detail::Extent extent = detail::sheetExtent(sheet);
    if (extent.rows > kMaxRows) {
        throw common::Refusal(messages::workbookTooManyRows(name));
    }
    if (extent.columns > kMaxColumns) {
        throw common::Refusal(messages::workbookTooManyColumns(name));
    }
    if (std::optional<detail::LongText> text = detail::firstTooLongText(sheet)) {
        throw common::Refusal(messages::cellTextTooLong(name, text->row, text->column, text->units));
    }
    std::string file;
    try {
        file = ole::writeWorkbookFile(detail::workbookStream(sheet));
    } catch (const biff::FieldOverflow&) {
        throw common::Failure(messages::workbookSaveFailed(name, messages::kFormatLimitExceeded));
    } catch (const std::runtime_error&) {
        throw common::Failure(messages::workbookSaveFailed(name, messages::kWriteError));
    }
    // Reached only once the whole file exists in memory, so every refusal or failure above leaves
    // the target untouched.
    detail::writeFileAtomically(name, file);
    return name;
}

} // namespace spreadsheet
