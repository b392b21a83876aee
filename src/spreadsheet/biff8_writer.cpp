#include "biff8_writer.h"

#include "atomic_file.h"
#include "biff_records.h"
#include "common/errors.h"
#include "common/messages.h"
#include "compound_file.h"
#include "sheet_layout.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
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

// The looks of all the sheets as one table of the workbook, whose XF records they become: a sheet's
// look (naming a font by its index among the sheet's font names) maps to a look of the workbook
// (naming it among the workbook's font names). The first sheet's looks and font names keep their
// indices, so a workbook of one sheet has the sheet's own table.
class WorkbookLooks {
public:
    WorkbookLooks() {
        m_fontNames.emplace_back(kDefaultFontName);
        m_fontIndex.emplace(kDefaultFontName, 0);
        add(Look{});
    }

    // The sheet whose looks `of` maps from now on; it is taken after the one before.
    void beginSheet(const SheetLayout& layout) {
        m_layout = &layout;
        m_looks.clear();
        m_fonts.clear();
    }
    // The workbook's look of the sheet's look `look`. The sheet's looks are mapped in their order
    // (they grow while its rows are taken, and are there once a cell names them).
    std::uint32_t of(std::uint32_t look) {
        while (m_looks.size() <= look) {
            Look mapped = m_layout->looks()[m_looks.size()];
            mapped.fontName = fontOf(mapped.fontName);
            m_looks.push_back(add(mapped));
        }
        return m_looks[look];
    }
    const std::vector<Look>& looks() const { return m_table; }
    const std::vector<std::string>& fontNames() const { return m_fontNames; }

private:
    using Key = std::tuple<std::uint32_t, int, bool, HorizontalAlignment, VerticalAlignment, NumberFormat>;

    std::uint32_t add(const Look& look) {
        Key key{look.fontName, look.fontSize, look.borders, look.horizontal, look.vertical, look.numberFormat};
        auto [found, added] = m_index.try_emplace(key, static_cast<std::uint32_t>(m_table.size()));
        if (added) {
            m_table.push_back(look);
        }
        return found->second;
    }
    std::uint32_t fontOf(std::uint32_t name) {
        while (m_fonts.size() <= name) {
            const std::string& text = m_layout->fontNames()[m_fonts.size()];
            auto [found, added] = m_fontIndex.try_emplace(text, static_cast<std::uint32_t>(m_fontNames.size()));
            if (added) {
                m_fontNames.push_back(text);
            }
            m_fonts.push_back(found->second);
        }
        return m_fonts[name];
    }

    const SheetLayout* m_layout = nullptr;
    std::vector<std::uint32_t> m_looks; // the current sheet's looks, mapped
    std::vector<std::uint32_t> m_fonts; // the current sheet's font names, mapped
    std::vector<Look> m_table;
    std::map<Key, std::uint32_t> m_index;
    std::vector<std::string> m_fontNames;
    std::unordered_map<std::string, std::uint32_t> m_fontIndex;
};

// The fonts, number formats, XF records and the Normal style of the globals: fonts 0 to 3 are the
// default font, as Excel writes them (index 4 does not exist); the fonts the looks need follow from
// 5 on, in the order of the looks.
void writeStyles(biff::RecordStream& out, const WorkbookLooks& workbookLooks) {
    const std::vector<Look>& looks = workbookLooks.looks();
    std::vector<std::pair<std::uint32_t, int>> fonts; // fonts 5, 6, ...
    std::vector<biff::XfLook> cellXfs;                // XF 16, 17, ...
    cellXfs.reserve(looks.size());
    bool usesTwoDecimals = false;
    for (std::size_t i = layout::kDefaultLook + 1; i < looks.size(); ++i) {
        const Look& look = looks[i];
        // A look whose font name stands beyond the first 65,536 of the workbook is refused as more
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
        biff::font(out, workbookLooks.fontNames()[name], size);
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

// The shared strings of all the sheets in the order cells first use them, each text once.
class SharedStrings {
public:
    // `acrossSheets`: whether more than one sheet uses the strings, whose equal texts then share one.
    explicit SharedStrings(bool acrossSheets) : m_acrossSheets(acrossSheets) {}

    // The sheet whose texts `use` takes from now on.
    void beginSheet(const SheetLayout& layout) {
        m_layout = &layout;
        m_index.assign(layout.textCount(), -1);
    }
    std::uint32_t use(std::uint32_t text) {
        ++m_references;
        std::int64_t& index = m_index[text];
        if (index < 0) {
            // The sheet's texts are distinct: only another sheet's can equal one.
            const std::string_view value = m_layout->text(text);
            index = static_cast<std::int64_t>(m_strings.size());
            if (m_acrossSheets) {
                auto [found, added] = m_byText.try_emplace(value, static_cast<std::uint32_t>(index));
                if (!added) {
                    index = found->second;
                    return found->second;
                }
            }
            m_strings.push_back(biff::utf8ToUtf16(value));
        }
        return static_cast<std::uint32_t>(index);
    }
    void write(biff::RecordStream& out) const {
        std::uint16_t bucketSize = biff::sstBucketSize(m_strings.size());
        std::vector<biff::SstBucket> buckets = biff::sst(out, m_strings, m_references, bucketSize);
        biff::extSst(out, bucketSize, buckets);
    }

private:
    bool m_acrossSheets;
    const SheetLayout* m_layout = nullptr;
    std::vector<std::int64_t> m_index; // of the current sheet's texts
    // The texts of the sheets so far (views into the sheets, which outlive the writing).
    std::unordered_map<std::string_view, std::uint32_t> m_byText;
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
CellTable cellTable(SheetLayout& layout, WorkbookLooks& looks, SharedStrings& strings) {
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
            std::uint16_t xf = xfOf(looks.of(cell.look));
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
                  rowHeightTwips(row.tallestFont),
                  row.look ? static_cast<std::int32_t>(xfOf(looks.of(*row.look))) : -1);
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

// The title rows repeated on every printed page of each sheet that has them (`titleRows` per sheet, 0
// for none): for each, the built-in name Print_Titles of that sheet (itab: its 1-based position),
// rows 1 to its title rows and every column, through an EXTERNSHEET reference of its own to that
// sheet of the workbook itself (the self-referencing SUPBOOK, which counts the workbook's sheets).
// After COUNTRY, as Excel writes them; nothing when no sheet has title rows.
void writePrintTitles(biff::RecordStream& out, const std::vector<int>& titleRows) {
    std::vector<biff::SheetReference> references;
    for (std::size_t i = 0; i < titleRows.size(); ++i) {
        if (titleRows[i] > 0) {
            const auto sheet = biff::narrowField<std::uint16_t>(i);
            references.push_back(biff::SheetReference{0, sheet, sheet});
        }
    }
    if (references.empty()) {
        return;
    }
    biff::supBookSelf(out, biff::narrowField<std::uint16_t>(titleRows.size()));
    biff::externSheet(out, references);
    for (std::size_t i = 0, reference = 0; i < titleRows.size(); ++i) {
        if (titleRows[i] > 0) {
            biff::CellRange rows{0, biff::narrowField<std::uint16_t>(titleRows[i] - 1), 0,
                                 static_cast<std::uint16_t>(kMaxColumns - 1)};
            biff::builtInAreaName(out, biff::kBuiltInPrintTitles, biff::narrowField<std::uint16_t>(i + 1),
                                  static_cast<std::uint16_t>(reference++), rows);
        }
    }
}

// The records of one worksheet: those before its cells, its cells, and those after them.
struct WorksheetParts {
    biff::RecordStream start;
    CellTable table;
    biff::RecordStream end;
    std::size_t size() const { return start.size() + table.records.size() + end.size(); }
};

// The worksheet of a sheet; only the selected one is the workbook's selected and shown tab.
WorksheetParts worksheet(SheetLayout& layout, WorkbookLooks& looks, SharedStrings& strings, bool selected) {
    looks.beginSheet(layout);
    strings.beginSheet(layout);
    WorksheetParts parts;
    // The cells come first: they decide the looks and the shared strings of the globals.
    parts.table = cellTable(layout, looks, strings);

    biff::RecordStream& sheetStart = parts.start;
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
                      run.look ? xfOf(looks.of(*run.look)) : kDefaultXf, run.width.has_value());
    }
    const CellTable& table = parts.table;
    if (table.firstRow < 0) {
        biff::dimensions(sheetStart, 0, 0, 0, 0);
    } else {
        biff::dimensions(sheetStart, static_cast<std::uint32_t>(table.firstRow),
                         static_cast<std::uint32_t>(table.endRow), static_cast<std::uint16_t>(table.firstColumn),
                         static_cast<std::uint16_t>(table.endColumn));
    }
    biff::RecordStream& sheetEnd = parts.end;
    biff::window2(sheetEnd, selected);
    biff::selection(sheetEnd, cellRange(layout.selection()));
    std::vector<biff::CellRange> merges;
    merges.reserve(layout.merges().size());
    for (const Range& merge : layout.merges()) {
        merges.push_back(cellRange(merge));
    }
    biff::mergedCells(sheetEnd, merges);
    biff::eof(sheetEnd);
    return parts;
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
    return workbookStream(std::vector<const Sheet*>{&sheet});
}

std::string workbookStream(const std::vector<const Sheet*>& sheets) {
    WorkbookLooks looks;
    SharedStrings strings(sheets.size() > 1);
    std::vector<WorksheetParts> worksheets;
    std::vector<std::string> names;
    std::vector<int> titleRows;
    worksheets.reserve(sheets.size());
    for (const Sheet* sheet : sheets) {
        SheetLayout layout(*sheet, kGrid);
        worksheets.push_back(worksheet(layout, looks, strings, worksheets.empty()));
        names.push_back(layout.name());
        titleRows.push_back(layout.pageSetup() ? layout.pageSetup()->titleRows : 0);
    }

    // The globals, which name each worksheet's position in the stream.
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
    writeStyles(globals, looks);
    std::vector<std::size_t> sheetPositions;
    for (const std::string& name : names) {
        sheetPositions.push_back(biff::boundSheet(globals, biff::utf8ToUtf16(name)));
    }
    biff::country(globals, 1, 86);
    writePrintTitles(globals, titleRows);
    strings.write(globals);
    biff::eof(globals);
    std::size_t position = globals.size();
    std::size_t total = globals.size();
    for (std::size_t i = 0; i < worksheets.size(); ++i) {
        globals.patchU32(sheetPositions[i], biff::narrowField<std::uint32_t>(position));
        position += worksheets[i].size();
        total += worksheets[i].size();
    }

    std::string stream;
    stream.reserve(total);
    stream.append(globals.data());
    for (const WorksheetParts& parts : worksheets) {
        for (const biff::RecordStream* part : {&parts.start, &parts.table.records, &parts.end}) {
            stream.append(part->data());
        }
    }
    return stream;
}

std::string workbookFileName(const std::string& path) {
    // The path as UTF-8, whatever the system's narrow encoding.
    std::filesystem::path target(std::u8string(path.begin(), path.end()));
    return target.has_extension() ? path : path + kFileExtension;
}

std::string saveWorkbook(const Sheet& sheet, const std::string& path) {
    return biff8::saveWorkbook(std::vector<const Sheet*>{&sheet}, path);
}

std::string saveWorkbook(const std::vector<const Sheet*>& sheets, const std::string& path) {
    layout::checkWorkbookSheets(sheets);
    const std::string name = workbookFileName(path);
    // A workbook of one sheet says nothing of its sheet; one of several names the sheet refused.
    const bool several = sheets.size() > 1;
    for (const Sheet* sheet : sheets) {
        layout::Extent extent = layout::sheetExtent(*sheet, kGrid);
        if (extent.rows > kMaxRows) {
            throw common::Refusal(several ? messages::workbookTooManyRowsInSheet(name, sheet->name())
                                          : messages::workbookTooManyRows(name));
        }
        if (extent.columns > kMaxColumns) {
            throw common::Refusal(several ? messages::workbookTooManyColumnsInSheet(name, sheet->name())
                                          : messages::workbookTooManyColumns(name));
        }
        if (std::optional<layout::LongText> text = layout::firstTooLongText(*sheet, kMaxCellTextLength)) {
            throw common::Refusal(messages::cellTextTooLong(name, text->row, text->column, text->units,
                                                            several ? sheet->name() : std::string()));
        }
    }
    std::string file;
    try {
        file = ole::writeWorkbookFile(workbookStream(sheets));
    } catch (const biff::FieldOverflow&) {
        throw common::Failure(messages::workbookSaveFailed(name, messages::kFormatLimitExceeded));
    } catch (const std::runtime_error&) {
        throw common::Failure(messages::workbookSaveFailed(name, messages::kWriteError));
    }
    detail::writeFileAtomically(name, file);
    return name;
}

} // namespace spreadsheet::biff8
