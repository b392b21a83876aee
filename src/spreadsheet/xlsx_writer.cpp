#include "xlsx_writer.h"

#include "atomic_file.h"
#include "biff8_writer.h"
#include "biff_records.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/platform.h"
#include "sheet_layout.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace spreadsheet::xlsx {

namespace {

using common::platform::FileError;
using layout::Look;
using layout::SheetLayout;

constexpr layout::Grid kGrid{kMaxRows, kMaxColumns};
constexpr std::uint8_t kWholeFormat = 1;       // Excel's built-in number format "0"
constexpr std::uint8_t kTwoDecimalsFormat = 2; // and "0.00"
constexpr std::uint8_t kA4Paper = 9;

// Text as the workbook's XML can hold it: a malformed UTF-8 sequence becomes one U+FFFD, as the .xls
// stores it (biff::utf8ToUtf16), and so do the characters XML has no place for (U+FFFE, U+FFFF and,
// outside cells, the control characters; libxlsxwriter writes those of cells as _xHHHH_ escapes).
std::string xmlText(std::string_view text, bool inCell) {
    std::u16string units = biff::utf8ToUtf16(text);
    for (char16_t& unit : units) {
        bool control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r';
        if (unit == 0xFFFE || unit == 0xFFFF || (control && !inCell)) {
            unit = 0xFFFD;
        }
    }
    std::string out;
    biff::appendUtf16AsUtf8(out, units.data(), units.size());
    return out;
}

// An error of libxlsxwriter while the workbook is built: running out of memory, or content it
// refuses (a limit of the format).
void check(lxw_error error, const std::string& name) {
    if (error == LXW_NO_ERROR) {
        return;
    }
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) {
        throw std::bad_alloc();
    }
    throw common::Failure(messages::workbookSaveFailed(name, messages::kXlsxFormatLimitExceeded));
}

// A workbook of libxlsxwriter, freed without being written unless it is closed.
class Workbook {
public:
    explicit Workbook(lxw_workbook* workbook) : m_workbook(workbook) {
        if (m_workbook == nullptr) {
            throw std::bad_alloc();
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook() {
        if (m_workbook != nullptr) {
            lxw_workbook_free(m_workbook);
        }
    }
    lxw_workbook* get() const { return m_workbook; }
    // Writes the file and frees the workbook.
    lxw_error close() {
        lxw_workbook* workbook = m_workbook;
        m_workbook = nullptr;
        return workbook_close(workbook);
    }

private:
    lxw_workbook* m_workbook;
};

// The formats of the looks, made as the looks first need them. The default look is the workbook's
// default format (XF 0), whose font is the Normal style's: 宋体 12, as the .xls's default font, so
// that a cell without a record of its own and the column widths measured in its digits look as in
// the .xls.
class Formats {
public:
    Formats(lxw_workbook* workbook, const SheetLayout& layout) : m_workbook(workbook), m_layout(layout) {
        // libxlsxwriter has no call for the default font: its default format is the first of the
        // workbook's formats, whose index it has already given (0) and whose font it writes first.
        lxw_format* defaultFormat = STAILQ_FIRST(workbook->formats);
        setFont(defaultFormat, kDefaultFontName, kDefaultFontSize);
        m_formats.push_back(defaultFormat);
    }

    lxw_format* of(std::uint32_t look) {
        if (look >= m_formats.size()) {
            m_formats.resize(look + 1, nullptr);
        }
        if (m_formats[look] == nullptr) {
            m_formats[look] = make(m_layout.looks()[look]);
        }
        return m_formats[look];
    }

private:
    lxw_format* make(const Look& look) {
        lxw_format* format = workbook_add_format(m_workbook);
        if (format == nullptr) {
            throw std::bad_alloc();
        }
        setFont(format, m_layout.fontNames()[look.fontName], look.fontSize);
        if (look.numberFormat == NumberFormat::Whole) {
            format_set_num_format_index(format, kWholeFormat);
        } else if (look.numberFormat == NumberFormat::OneDecimal) {
            format_set_num_format(format, "0.0");
        } else if (look.numberFormat == NumberFormat::TwoDecimals) {
            format_set_num_format_index(format, kTwoDecimalsFormat);
        }
        if (look.borders) {
            format_set_border(format, LXW_BORDER_THIN);
        }
        if (look.horizontal == HorizontalAlignment::Center) {
            format_set_align(format, LXW_ALIGN_CENTER);
        }
        // Bottom is the default of both formats.
        if (look.vertical == VerticalAlignment::Center) {
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        }
        return format;
    }

    // The name cut to its first kMaxFontNameLength UTF-16 units as the .xls's FONT record stores it,
    // a character beyond U+FFFF kept whole or left out: Excel takes no longer name.
    static void setFont(lxw_format* format, std::string_view name, int points) {
        std::u16string units = biff::utf8ToUtf16(name);
        if (units.size() > static_cast<std::size_t>(kMaxFontNameLength)) {
            units.resize(kMaxFontNameLength);
            if (units.back() >= 0xD800 && units.back() <= 0xDBFF) {
                units.pop_back();
            }
        }
        std::string cut;
        biff::appendUtf16AsUtf8(cut, units.data(), units.size());
        const std::string text = xmlText(cut, false);
        format_set_font_name(format, text.c_str());
        format_set_font_size(format, points);
    }

    lxw_workbook* m_workbook;
    const SheetLayout& m_layout;
    std::vector<lxw_format*> m_formats;
};

// The limits of the .xls's page setup records hold for the .xlsx too, so that a sheet saves in
// both formats or in neither: a footer of up to 255 UTF-16 units (libxlsxwriter counts characters)
// and margins from 0 to below 49 inches (libxlsxwriter would leave out a negative one unsaid).
void checkPageSetup(const PageSetup& setup, const std::string& name) {
    bool fits = biff::utf16Length(setup.footer) <= biff::kMaxHeaderFooterLength;
    for (double inches : {setup.leftMargin, setup.rightMargin, setup.topMargin, setup.bottomMargin, setup.headerMargin,
                          setup.footerMargin}) {
        fits = fits && inches >= 0 && inches < biff::kMarginLimit;
    }
    if (!fits) {
        throw common::Failure(messages::workbookSaveFailed(name, messages::kXlsxFormatLimitExceeded));
    }
}

// A4 paper; the title rows lie within the worksheet (the layout keeps them there).
void writePageSetup(lxw_worksheet* worksheet, const PageSetup& setup, const std::string& name) {
    checkPageSetup(setup, name);
    worksheet_set_paper(worksheet, kA4Paper);
    if (setup.orientation == Orientation::Landscape) {
        worksheet_set_landscape(worksheet);
    } else {
        worksheet_set_portrait(worksheet);
    }
    if (setup.fitToWidth) {
        worksheet_fit_to_pages(worksheet, 1, 0);
    }
    if (setup.titleRows > 0) {
        check(worksheet_repeat_rows(worksheet, 0, static_cast<lxw_row_t>(setup.titleRows - 1)), name);
    }
    if (setup.centredHorizontally) {
        worksheet_center_horizontally(worksheet);
    }
    if (!setup.footer.empty()) {
        const std::string footer = xmlText(setup.footer, false);
        check(worksheet_set_footer(worksheet, footer.c_str()), name);
    }
    worksheet_set_margins(worksheet, setup.leftMargin, setup.rightMargin, setup.topMargin, setup.bottomMargin);
    // libxlsxwriter sets these two only with a header or footer text, and never to 0: its worksheet
    // holds them as fields, which it writes as they are.
    worksheet->margin_header = setup.headerMargin;
    worksheet->margin_footer = setup.footerMargin;
}

// libxlsxwriter's chart size, which a chart's own is a scale of.
constexpr double kLibraryChartWidth = 480;
constexpr double kLibraryChartHeight = 288;

// The sheet's charts as clustered column charts over the worksheet named `sheetName`. Their texts are
// set in the default font (宋体), in which Chinese shows; the titles bold, as the chart's own.
void writeCharts(lxw_workbook* workbook, lxw_worksheet* worksheet, const std::string& sheetName,
                 const std::vector<Chart>& charts, const std::string& name) {
    for (const Chart& chart : charts) {
        lxw_chart* column = workbook_add_chart(workbook, LXW_CHART_COLUMN);
        if (column == nullptr) {
            throw std::bad_alloc();
        }
        std::string fontName = kDefaultFontName; // libxlsxwriter copies the fonts it is given
        lxw_chart_font font{};
        font.name = fontName.data();
        lxw_chart_font bold = font;
        bold.bold = LXW_TRUE;
        for (const ChartSeries& series : chart.series) {
            lxw_chart_series* added = chart_add_series(column, nullptr, nullptr);
            if (added == nullptr) {
                throw std::bad_alloc();
            }
            // libxlsxwriter makes each reference absolute and sheet-qualified ('成绩'!$A$2:$A$5: the
            // name quoted where a formula needs it, an apostrophe in it doubled), and reads the
            // cells' values into the chart from the worksheet of that name.
            const Range& categories = series.categories;
            chart_series_set_categories(added, sheetName.c_str(), static_cast<lxw_row_t>(categories.firstRow - 1),
                                        static_cast<lxw_col_t>(categories.firstColumn - 1),
                                        static_cast<lxw_row_t>(categories.lastRow - 1),
                                        static_cast<lxw_col_t>(categories.lastColumn - 1));
            const Range& values = series.values;
            chart_series_set_values(added, sheetName.c_str(), static_cast<lxw_row_t>(values.firstRow - 1),
                                    static_cast<lxw_col_t>(values.firstColumn - 1),
                                    static_cast<lxw_row_t>(values.lastRow - 1),
                                    static_cast<lxw_col_t>(values.lastColumn - 1));
            if (!series.name.empty()) {
                const std::string text = xmlText(series.name, false);
                chart_series_set_name(added, text.c_str());
            }
        }
        if (chart.title.empty()) {
            chart_title_off(column);
        } else {
            const std::string title = xmlText(chart.title, false);
            chart_title_set_name(column, title.c_str());
            chart_title_set_name_font(column, &bold);
        }
        for (auto [axis, title] :
             {std::pair{column->x_axis, &chart.categoryAxisTitle}, std::pair{column->y_axis, &chart.valueAxisTitle}}) {
            if (!title->empty()) {
                const std::string text = xmlText(*title, false);
                chart_axis_set_name(axis, text.c_str());
                chart_axis_set_name_font(axis, &bold);
            }
            chart_axis_set_num_font(axis, &font);
        }
        chart_legend_set_font(column, &font);
        lxw_chart_options options{};
        options.x_scale = chart.widthPixels / kLibraryChartWidth;
        options.y_scale = chart.heightPixels / kLibraryChartHeight;
        check(worksheet_insert_chart_opt(worksheet, static_cast<lxw_row_t>(chart.row - 1),
                                         static_cast<lxw_col_t>(chart.column - 1), column, &options),
              name);
    }
}

// One sheet as the next worksheet of the workbook; only the first is the selected and active one,
// as libxlsxwriter makes it.
void writeWorksheet(lxw_workbook* workbook, const Sheet& sheet, const std::string& name) {
    SheetLayout layout(sheet, kGrid);
    // The layout has made the name one that a worksheet may have.
    const std::string sheetName = xmlText(layout.name(), false);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheetName.c_str());
    if (worksheet == nullptr) {
        throw std::logic_error("libxlsxwriter refused the worksheet name " + sheetName);
    }
    Formats formats(workbook, layout);

    // Before the rows, which take their heights as changed or not against it.
    worksheet_set_default_row(worksheet, rowHeightPoints(kDefaultFontSize), LXW_FALSE);
    for (const layout::ColumnRun& run : layout.columns()) {
        const int characters = run.width.value_or(kDefaultColumnWidth);
        lxw_row_col_options hidden{};
        hidden.hidden = characters == 0 ? LXW_TRUE : LXW_FALSE;
        check(worksheet_set_column_opt(worksheet, static_cast<lxw_col_t>(run.first - 1),
                                       static_cast<lxw_col_t>(run.last - 1), libraryColumnWidth(characters),
                                       run.look ? formats.of(*run.look) : nullptr, &hidden),
              name);
    }

    layout::Row row;
    while (layout.nextRow(row)) {
        const auto index = static_cast<lxw_row_t>(row.row - 1);
        check(worksheet_set_row_opt(worksheet, index, rowHeightPoints(row.tallestFont),
                                    row.look ? formats.of(*row.look) : nullptr, nullptr),
              name);
        for (const layout::Cell& cell : row.cells) {
            const auto column = static_cast<lxw_col_t>(cell.column - 1);
            lxw_format* format = formats.of(cell.look);
            switch (cell.type) {
            case layout::CellType::Number:
                check(worksheet_write_number(worksheet, index, column, cell.number, format), name);
                break;
            case layout::CellType::Text: {
                const std::string text = xmlText(layout.text(cell.text), true);
                check(worksheet_write_string(worksheet, index, column, text.c_str(), format), name);
                break;
            }
            case layout::CellType::Blank:
                check(worksheet_write_blank(worksheet, index, column, format), name);
                break;
            }
        }
    }

    // Without a text and a format, a merge writes no cell: the cells keep what they have.
    for (const Range& merge : layout.merges()) {
        check(worksheet_merge_range(
                  worksheet, static_cast<lxw_row_t>(merge.firstRow - 1), static_cast<lxw_col_t>(merge.firstColumn - 1),
                  static_cast<lxw_row_t>(merge.lastRow - 1), static_cast<lxw_col_t>(merge.lastColumn - 1), "", nullptr),
              name);
    }
    const Range selection = layout.selection();
    worksheet_set_selection(
        worksheet, static_cast<lxw_row_t>(selection.firstRow - 1), static_cast<lxw_col_t>(selection.firstColumn - 1),
        static_cast<lxw_row_t>(selection.lastRow - 1), static_cast<lxw_col_t>(selection.lastColumn - 1));
    if (const std::optional<PageSetup>& setup = layout.pageSetup()) {
        writePageSetup(worksheet, *setup, name);
    }
    writeCharts(workbook, worksheet, sheetName, sheet.charts(), name);
}

// The workbook written to `file` (a narrow path, as libxlsxwriter opens it), with libxlsxwriter's
// own temporary files in `folder`. `name` is the target's name, for the messages.
FileError writeWorkbook(const std::vector<const Sheet*>& sheets, const std::string& file, const std::string& folder,
                        const std::string& name) {
    // libxlsxwriter writes numbers with printf, which follows the program's locale.
    common::platform::ClassicNumbers numbers;
    std::string temporaryFolder = folder;
    lxw_workbook_options options{};
    options.tmpdir = temporaryFolder.data();
    Workbook workbook(workbook_new_opt(file.c_str(), &options));
    for (const Sheet* sheet : sheets) {
        writeWorksheet(workbook.get(), *sheet, name);
    }

    // libxlsxwriter tells no more than which step failed; the C library's error number of its last
    // file operation tells a full disk from other failures.
    errno = 0;
    const lxw_error closed = workbook.close();
    const int error = errno;
    if (closed == LXW_NO_ERROR) {
        return FileError::None;
    }
    if (closed == LXW_ERROR_MEMORY_MALLOC_FAILED) {
        throw std::bad_alloc();
    }
    const FileError category = common::platform::fileErrorOfErrno(error);
    return category == FileError::None ? FileError::Other : category;
}

} // namespace

double libraryColumnWidth(int characters) {
    if (characters <= 0) {
        return 0;
    }
    const int sevenths = 7 * characters + 4;
    // The given width is rounded to sevenths with 0.5 to spare either way.
    return sevenths - 5 >= 7 ? (sevenths - 5) / 7.0 : sevenths / 12.0;
}

double rowHeightPoints(int points) {
    return biff8::rowHeightTwips(points) / 20.0;
}

std::string workbookFileName(const std::string& path) {
    // The path as UTF-8, whatever the system's narrow encoding.
    return common::platform::pathOf(path).has_extension() ? path : path + kFileExtension;
}

std::string saveWorkbook(const Sheet& sheet, const std::string& path,
                         const common::platform::FileOperations& operations) {
    return xlsx::saveWorkbook(std::vector<const Sheet*>{&sheet}, path, operations);
}

std::string saveWorkbook(const std::vector<const Sheet*>& sheets, const std::string& path,
                         const common::platform::FileOperations& operations) {
    layout::checkWorkbookSheets(sheets);
    const std::string name = workbookFileName(path);
    // A workbook of one sheet says nothing of its sheet; one of several names the sheet refused.
    const bool several = sheets.size() > 1;
    for (const Sheet* sheet : sheets) {
        const std::string_view sheetName = several ? std::string_view(sheet->name()) : std::string_view();
        layout::Extent extent = layout::sheetExtent(*sheet, kGrid);
        if (extent.rows > kMaxRows) {
            throw common::Refusal(messages::workbookTooManyRows(name, messages::kXlsxFormatName, kMaxRows, sheetName));
        }
        if (extent.columns > kMaxColumns) {
            throw common::Refusal(
                messages::workbookTooManyColumns(name, messages::kXlsxFormatName, kMaxColumns, sheetName));
        }
        if (std::optional<layout::LongText> text = layout::firstTooLongText(*sheet, kMaxCellTextLength)) {
            throw common::Refusal(messages::cellTextTooLong(name, text->row, text->column, text->units, sheetName));
        }
    }
    detail::writeFileAtomicallyWith(
        name,
        [&](const std::string& temporary) {
            // libxlsxwriter opens its files by narrow names: the temporary file's own name is ASCII, its
            // folder's is spelt as the C library takes it.
            namespace fs = std::filesystem;
            const fs::path file = common::platform::pathOf(temporary);
            const std::string folder = common::platform::utf8Of(file.parent_path());
            const std::optional<std::string> narrowFolder =
                common::platform::narrowPath(folder.empty() ? std::string(".") : folder);
            if (!narrowFolder) {
                throw common::Failure(messages::workbookSaveFailed(name, messages::kFolderNameUnsupported));
            }
            const std::string narrowFile = *narrowFolder + "/" + common::platform::utf8Of(file.filename());
            return writeWorkbook(sheets, narrowFile, *narrowFolder, name);
        },
        operations);
    return name;
}

} // namespace spreadsheet::xlsx
