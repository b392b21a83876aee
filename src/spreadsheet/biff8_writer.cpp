#include "biff8_writer.h"

#include "atomic_file.h"
#include "biff_records.h"
#include "common/errors.h"
#include "common/messages.h"
#include "compound_file.h"
#include "sheet_impl.h"
#include "sheet_layout.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace spreadsheet::biff8 {

namespace {

namespace rec = biff::record;
using layout::Look;
using layout::SheetLayout;

constexpr layout::Grid kGrid{kMaxRows, kMaxColumns};
constexpr int kDigitWidthPixels = 8;   // of 宋体 12, the default font
constexpr int kDefaultColumnWidth = 8; // DEFCOLWIDTH, in characters
constexpr std::uint16_t kDefaultXf = 15;
constexpr std::uint16_t kWholeFormat = 164;
constexpr std::uint16_t kOneDecimalFormat = 165;
// "0.00" is also Excel's built-in format 2, but FORMAT records of built-in formats other than the
// currency ones are not allowed, and the fixed formats are all written as custom ones (as "0", built-in
// 1, is): a reader then shows them from the workbook alone, whatever its locale's built-in table.
constexpr std::uint16_t kTwoDecimalsFormat = 166;
constexpr int kRowsPerBlock = 32;

// The cell XF of a look: XF 15 is the default look, the looks after it follow from XF 16 on. XF
// indices have 16 bits (12 in ROW records, which check their own).
std::uint16_t xfOf(std::uint32_t look) {
    return biff::narrowField<std::uint16_t>(kDefaultXf + static_cast<std::size_t>(look));
}

// The fonts, number formats, XF records and the Normal style of the globals: fonts 0 to 3 are the
// default font, as Excel writes them (index 4 does not exist); the fonts the looks need follow from
// 5 on, in the order of the looks.
void writeStyles(biff::RecordStream& out, const SheetLayout& layout) {
    const std::vector<Look>& looks = layout.looks();
    std::vector<std::pair<std::uint32_t, int>> fonts; // fonts 5, 6, ...
    std::vector<biff::XfLook> cellXfs;                // XF 16, 17, ...
    cellXfs.reserve(looks.size());
    bool usesTwoDecimals = false;
    for (std::size_t i = layout::kDefaultLook + 1; i < looks.size(); ++i) {
        const Look& look = looks[i];
        // A look whose font name stands beyond the first 65,536 of the sheet is refused as more
        // fonts than the 16-bit font indices of the XF records reach.
        biff::narrowField<std::uint16_t>(look.fontName);
        biff::XfLook xf;
        if (look.fontName != 0 || look.fontSize != kDefaultFontSize) {
            std::pair<std::uint32_t, int> key{look.fontName, look.fontSize};
            auto found = std::find(fonts.begin(), fonts.end(), key);
            xf.font = biff::narrowField<std::uint16_t>(5 + static_cast<std::size_t>(found - fonts.begin()));
            if (found == fonts.end()) {
                fonts.push_back(key);
            }
        }
        xf.numberFormat = look.numberFormat == NumberFormat::Whole         ? kWholeFormat
                          : look.numberFormat == NumberFormat::OneDecimal  ? kOneDecimalFormat
                          : look.numberFormat == NumberFormat::TwoDecimals ? kTwoDecimalsFormat
                                                                           : 0;
        usesTwoDecimals = usesTwoDecimals || look.numberFormat == NumberFormat::TwoDecimals;
        xf.borders = look.borders;
        xf.horizontal = look.horizontal == HorizontalAlignment::Center ? 2 : 0;
        xf.vertical = look.vertical == VerticalAlignment::Center ? 1 : 2;
        cellXfs.push_back(xf);
    }

    for (int i = 0; i < 4; ++i) {
        biff::font(out, kDefaultFontName, kDefaultFontSize);
    }
    for (const auto& [name, size] : fonts) {
        biff::font(out, layout.fontNames()[name], size);
    }
    biff::format(out, kWholeFormat, "0");
    biff::format(out, kOneDecimalFormat, "0.0");
    // Only where a cell uses it, so that the workbooks of other sheets keep their bytes.
    if (usesTwoDecimals) {
        biff::format(out, kTwoDecimalsFormat, "0.00");
    }
    // Style XFs: 0 is the Normal style; 1 to 14 the outline styles Excel always carries.
    biff::styleXf(out, 0, 0);
    static constexpr std::uint16_t kStyleFonts[14] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint16_t font : kStyleFonts) {
        biff::styleXf(out, font, 0xF4);
    }
    biff::cellXf(out, biff::XfLook{});
    for (const biff::XfLook& xf : cellXfs) {
        biff::cellXf(out, xf);
    }
    biff::normalStyle(out);
}

// The shared strings in the order cells first use them.
class SharedStrings {
public:
    explicit SharedStrings(const SheetLayout& layout) : m_layout(layout), m_index(layout.textCount(), -1) {}

    std::uint32_t use(std::uint32_t text) {
        ++m_references;
        std::int64_t& index = m_index[text];
        if (index < 0) {
            index = static_cast<std::int64_t>(m_strings.size());
            m_strings.push_back(biff::utf8ToUtf16(m_layout.text(text)));
        }
        return static_cast<std::uint32_t>(index);
    }
    void write(biff::RecordStream& out) const {
        std::uint16_t bucketSize = biff::sstBucketSize(m_strings.size());
        std::vector<biff::SstBucket> buckets = biff::sst(out, m_strings, m_references, bucketSize);
        biff::extSst(out, bucketSize, buckets);
    }

private:
    const SheetLayout& m_layout;
    std::vector<std::int64_t> m_index;
    std::vector<std::u16string> m_strings;
    std::uint32_t m_references = 0;
};

// Cells of one row written as runs: MULRK for neighbouring RK numbers, MULBLANK for neighbouring
// blanks.
class RowWriter {
public:
    explicit RowWriter(biff::RecordStream& out) : m_out(out) {}

    void start(std::uint16_t row) {
        m_row = row;
        m_first = -1;
        m_end = 0;
    }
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

// The row and cell records of the sheet, and the rows and columns they span.
struct CellTable {
    biff::RecordStream records;
    int firstRow = -1;
    int endRow = 0;
    int firstColumn = -1;
    int endColumn = 0;
};

// The rows in blocks of 32: each block's ROW records, then the cells of its rows.
CellTable cellTable(SheetLayout& layout, SharedStrings& strings) {
    CellTable table;
    biff::RecordStream rows;
    biff::RecordStream cells;
    biff::RecordStream out;
    out.reserve(static_cast<std::size_t>(layout.lastRow()) *
                    static_cast<std::size_t>(std::max(layout.lastColumn(), 1)) * 12 +
                1024);
    RowWriter writer(cells);
    int blockRows = 0;
    int blockIndex = -1;
    auto flushBlock = [&] {
        out.bytes(rows.data());
        out.bytes(cells.data());
        rows.clear();
        cells.clear();
        blockRows = 0;
    };

    layout::Row row;
    while (layout.nextRow(row)) {
        if ((row.row - 1) / kRowsPerBlock != blockIndex) {
            if (blockRows > 0) {
                flushBlock();
            }
            blockIndex = (row.row - 1) / kRowsPerBlock;
        }
        std::uint16_t index = static_cast<std::uint16_t>(row.row - 1);
        writer.start(index);
        for (const layout::Cell& cell : row.cells) {
            std::uint16_t column = static_cast<std::uint16_t>(cell.column - 1);
            std::uint16_t xf = xfOf(cell.look);
            switch (cell.type) {
            case layout::CellType::Number: {
                std::uint32_t rk = 0;
                if (biff::toRk(cell.number, rk)) {
                    writer.rk(column, xf, rk);
                } else {
                    writer.number(column, xf, cell.number);
                }
                break;
            }
            case layout::CellType::Text:
                writer.label(column, xf, strings.use(cell.text));
                break;
            case layout::CellType::Blank:
                writer.blank(column, xf);
                break;
            }
        }
        writer.finish();
        bool anyCell = !row.cells.empty();
        int first = anyCell ? writer.firstColumn() : 0;
        int end = anyCell ? writer.endColumn() : 0;
        biff::row(rows, index, static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(end),
                  rowHeightTwips(row.tallestFont), row.look ? static_cast<std::int32_t>(xfOf(*row.look)) : -1);
        ++blockRows;
        if (anyCell) {
            if (table.firstRow < 0) {
                table.firstRow = index;
            }
            table.endRow = index + 1;
            table.firstColumn = table.firstColumn < 0 ? first : std::min(table.firstColumn, first);
            table.endColumn = std::max(table.endColumn, end);
        }
    }
    if (blockRows > 0) {
        flushBlock();
    }
    table.records = std::move(out);
    return table;
}

biff::CellRange cellRange(const Range& range) {
    return {static_cast<std::uint16_t>(range.firstRow - 1), static_cast<std::uint16_t>(range.lastRow - 1),
            static_cast<std::uint16_t>(range.firstColumn - 1), static_cast<std::uint16_t>(range.lastColumn - 1)};
}

// A cell whose text is longer than kMaxCellTextLength UTF-16 units: 1-based row and column, and the
// text's length in units.
struct LongText {
    int row = 0;
    int column = 0;
    std::size_t units = 0;
};

// The first such cell in row-major order, if any.
std::optional<LongText> firstTooLongText(const Sheet& sheet) {
    const detail::SheetData& data = SheetAccess::data(sheet);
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
            const detail::StoredCell& cell = data.rows[r][c];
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

// The page setup group of the worksheet, after WSBOOL: the header (none) and the footer, the
// centring, the margins and SETUP with the paper, the orientation and the fit to pages. SETUP's
// fNoPls and fNoOrient stay clear, so that readers honour its paper and orientation.
void writePageSetup(biff::RecordStream& out, const PageSetup& page) {
    biff::headerFooter(out, rec::kHeader, "");
    biff::headerFooter(out, rec::kFooter, page.footer);
    biff::u16Record(out, rec::kHCenter, page.centredHorizontally ? 1 : 0);
    biff::u16Record(out, rec::kVCenter, 0);
    biff::margin(out, rec::kLeftMargin, page.leftMargin);
    biff::margin(out, rec::kRightMargin, page.rightMargin);
    biff::margin(out, rec::kTopMargin, page.topMargin);
    biff::margin(out, rec::kBottomMargin, page.bottomMargin);
    biff::PrintSetup setup;
    setup.paperSize = biff::kPaperA4;
    setup.scale = 100;
    // One page wide and as many tall as it takes when fitting (WSBOOL's fFitToPage says so);
    // otherwise the spreadsheet's defaults, which count only under fFitToPage.
    setup.fitWidth = 1;
    setup.fitHeight = page.fitToWidth ? 0 : 1;
    setup.flags = page.orientation == Orientation::Portrait ? biff::kSetupPortrait : 0;
    setup.headerMargin = page.headerMargin;
    setup.footerMargin = page.footerMargin;
    biff::setup(out, setup);
}

// The title rows repeated on every printed page: the built-in name Print_Titles of the sheet
// (itab 1), rows 1 to titleRows and every column, through EXTERNSHEET's reference 0 to the
// workbook's own sheet (the self-referencing SUPBOOK). After COUNTRY, as Excel writes them.
void writePrintTitles(biff::RecordStream& out, int titleRows) {
    biff::supBookSelf(out, 1);
    biff::externSheet(out, {biff::SheetReference{0, 0, 0}});
    biff::CellRange rows{0, biff::narrowField<std::uint16_t>(titleRows - 1), 0,
                         static_cast<std::uint16_t>(kMaxColumns - 1)};
    biff::builtInAreaName(out, biff::kBuiltInPrintTitles, 1, 0, rows);
}

} // namespace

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

std::string workbookStream(const Sheet& sheet) {
    SheetLayout layout(sheet, kGrid);
    // The cells come first: they decide the looks and the shared strings of the globals.
    SharedStrings strings(layout);
    CellTable table = cellTable(layout, strings);

    // The worksheet: its records before the cells, the cells, and those after them.
    biff::RecordStream sheetStart;
    biff::bof(sheetStart, biff::kBofWorksheet);
    biff::u16Record(sheetStart, rec::kCalcMode, 1);
    biff::u16Record(sheetStart, rec::kCalcCount, 100);
    biff::u16Record(sheetStart, rec::kRefMode, 1);
    biff::u16Record(sheetStart, rec::kIteration, 0);
    biff::delta(sheetStart, 0.001);
    biff::u16Record(sheetStart, rec::kSaveRecalc, 1);
    // A sheet without a page setup has none of its records: readers print it with their defaults.
    const std::optional<PageSetup>& page = layout.pageSetup();
    if (page) {
        // Printed without row and column headings and without grid lines.
        biff::u16Record(sheetStart, rec::kPrintHeaders, 0);
        biff::u16Record(sheetStart, rec::kPrintGridlines, 0);
    }
    biff::u16Record(sheetStart, rec::kGridSet, 1);
    if (page) {
        biff::guts(sheetStart); // no outline
    }
    biff::defaultRowHeight(sheetStart, rowHeightTwips(kDefaultFontSize));
    biff::u16Record(sheetStart, rec::kWsBool,
                    page && page->fitToWidth ? biff::kWsBoolDefault | biff::kWsBoolFitToPage : biff::kWsBoolDefault);
    if (page) {
        writePageSetup(sheetStart, *page);
    }
    biff::u16Record(sheetStart, rec::kDefColWidth, kDefaultColumnWidth);
    for (const layout::ColumnRun& run : layout.columns()) {
        biff::colInfo(sheetStart, static_cast<std::uint16_t>(run.first - 1), static_cast<std::uint16_t>(run.last - 1),
                      columnWidthUnits(run.width.value_or(kDefaultColumnWidth)),
                      run.look ? xfOf(*run.look) : kDefaultXf, run.width.has_value());
    }
    if (table.firstRow < 0) {
        biff::dimensions(sheetStart, 0, 0, 0, 0);
    } else {
        biff::dimensions(sheetStart, static_cast<std::uint32_t>(table.firstRow),
                         static_cast<std::uint32_t>(table.endRow), static_cast<std::uint16_t>(table.firstColumn),
                         static_cast<std::uint16_t>(table.endColumn));
    }
    biff::RecordStream sheetEnd;
    biff::window2(sheetEnd);
    biff::selection(sheetEnd, cellRange(layout.selection()));
    std::vector<biff::CellRange> merges;
    merges.reserve(layout.merges().size());
    for (const Range& merge : layout.merges()) {
        merges.push_back(cellRange(merge));
    }
    biff::mergedCells(sheetEnd, merges);
    biff::eof(sheetEnd);

    // The globals, which name the worksheet's position in the stream.
    biff::RecordStream globals;
    globals.reserve(65536);
    biff::bof(globals, biff::kBofWorkbookGlobals);
    biff::u16Record(globals, rec::kCodePage, 1200);
    biff::u16Record(globals, rec::kWindowProtect, 0);
    biff::u16Record(globals, rec::kProtect, 0);
    biff::u16Record(globals, rec::kPassword, 0);
    biff::window1(globals);
    biff::u16Record(globals, rec::kBackup, 0);
    biff::u16Record(globals, rec::kHideObj, 0);
    biff::u16Record(globals, rec::kDateMode, 0);
    biff::u16Record(globals, rec::kPrecision, 1);
    biff::u16Record(globals, rec::kBookBool, 0);
    writeStyles(globals, layout);
    std::size_t sheetPosition = biff::boundSheet(globals, biff::utf8ToUtf16(layout.name()));
    biff::country(globals, 1, 86);
    if (page && page->titleRows > 0) {
        writePrintTitles(globals, page->titleRows);
    }
    strings.write(globals);
    biff::eof(globals);
    globals.patchU32(sheetPosition, biff::narrowField<std::uint32_t>(globals.size()));

    std::string stream;
    stream.reserve(globals.size() + sheetStart.size() + table.records.size() + sheetEnd.size());
    for (const biff::RecordStream* part : {&globals, &sheetStart, &table.records, &sheetEnd}) {
        stream.append(part->data());
    }
    return stream;
}

std::string workbookFileName(const std::string& path) {
    // The path as UTF-8, whatever the system's narrow encoding.
    std::filesystem::path target(std::u8string(path.begin(), path.end()));
    return target.has_extension() ? path : path + kFileExtension;
}

std::string saveWorkbook(const Sheet& sheet, const std::string& path) {
    const std::string name = workbookFileName(path);
    layout::Extent extent = layout::sheetExtent(sheet, kGrid);
    if (extent.rows > kMaxRows) {
        throw common::Refusal(messages::workbookTooManyRows(name));
    }
    if (extent.columns > kMaxColumns) {
        throw common::Refusal(messages::workbookTooManyColumns(name));
    }
    if (std::optional<LongText> text = firstTooLongText(sheet)) {
        throw common::Refusal(messages::cellTextTooLong(name, text->row, text->column, text->units));
    }
    std::string file;
    try {
        file = ole::writeWorkbookFile(workbookStream(sheet));
    } catch (const biff::FieldOverflow&) {
        throw common::Failure(messages::workbookSaveFailed(name, messages::kFormatLimitExceeded));
    } catch (const std::runtime_error&) {
        throw common::Failure(messages::workbookSaveFailed(name, messages::kWriteError));
    }
    detail::writeFileAtomically(name, file);
    return name;
}

} // namespace spreadsheet::biff8
