#include "sheet_layout.h"

#include "biff_records.h"
#include "sheet_impl.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace spreadsheet::layout {

namespace {

using detail::coversWholeColumns;
using detail::coversWholeRows;
using detail::kDefaultValues;
using detail::kPropertyCount;
using detail::Setting;
using detail::SheetData;
using detail::StoredCell;

// A look without its number format packed into one number, for comparing and hashing: the font
// name index (32 bits), the size (9 bits: 1 to 409 points), the borders, and the horizontal and
// vertical alignments (4 bits each). The number format goes above them (withFormat).
using LookKey = std::uint64_t;

LookKey packLook(const int values[kPropertyCount]) {
    return static_cast<LookKey>(static_cast<std::uint32_t>(values[0])) |
           (static_cast<LookKey>(values[1] & 0x1FF) << 32) | (static_cast<LookKey>(values[2] != 0) << 41) |
           (static_cast<LookKey>(values[3] & 0xF) << 42) | (static_cast<LookKey>(values[4] & 0xF) << 46);
}

LookKey withFormat(LookKey look, NumberFormat format) {
    return look | (static_cast<LookKey>(format) << 50);
}

int fontSizeOf(LookKey look) {
    return static_cast<int>((look >> 32) & 0x1FF);
}

Look unpack(LookKey look, NumberFormat format) {
    Look result;
    result.fontName = static_cast<std::uint32_t>(look & 0xFFFFFFFF);
    result.fontSize = fontSizeOf(look);
    result.borders = ((look >> 41) & 1) != 0;
    result.horizontal = static_cast<HorizontalAlignment>((look >> 42) & 0xF);
    result.vertical = static_cast<VerticalAlignment>((look >> 46) & 0xF);
    result.numberFormat = format;
    return result;
}

const LookKey kDefaultKey = packLook(kDefaultValues);

// A UTF-16 unit in lower case where it is an upper-case letter of the scripts whose case spreadsheet
// programs ignore in sheet names (Latin, Latin-1, Greek, Cyrillic, full-width Latin).
char16_t lowerCase(char16_t unit) {
    if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) ||
        (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2) || (unit >= 0x410 && unit <= 0x42F) ||
        (unit >= 0xFF21 && unit <= 0xFF3A)) {
        return static_cast<char16_t>(unit + 0x20);
    }
    if (unit >= 0x400 && unit <= 0x40F) {
        return static_cast<char16_t>(unit + 0x50);
    }
    return unit;
}

// The distinct looks in the order they are first needed, the default first.
class LookTable {
public:
    LookTable() {
        m_looks.push_back(Look{});
        m_index.emplace(withFormat(kDefaultKey, NumberFormat::General), kDefaultLook);
    }

    std::uint32_t index(LookKey look, NumberFormat format) {
        if (look == kDefaultKey && format == NumberFormat::General) {
            return kDefaultLook; // most cells of most sheets
        }
        auto [found, added] = m_index.try_emplace(withFormat(look, format), static_cast<std::uint32_t>(m_looks.size()));
        if (added) {
            m_looks.push_back(unpack(look, format));
        }
        return found->second;
    }
    const std::vector<Look>& looks() const { return m_looks; }

private:
    std::vector<Look> m_looks;
    std::unordered_map<LookKey, std::uint32_t> m_index;
};

// Applies a setting to the per-column property values of columns 1 to width.
void paint(const Setting& setting, int width, std::vector<int> (&values)[kPropertyCount]) {
    int first = std::max(1, setting.range.firstColumn);
    int last = std::min(width, setting.range.lastColumn);
    std::vector<int>& column = values[static_cast<int>(setting.property)];
    for (int c = first; c <= last; ++c) {
        column[static_cast<std::size_t>(c)] = setting.value;
    }
}

} // namespace

Extent sheetExtent(const Sheet& sheet, Grid grid) {
    const SheetData& data = SheetAccess::data(sheet);
    // Merges count with the extent they had when made, also when a later merge replaced them.
    Extent extent{data.lastValueRow(data.mergeLastRow), data.lastValueColumn(data.mergeLastColumn)};
    for (const Setting& setting : data.settings) {
        const Range& r = setting.range;
        extent.rows = std::max(extent.rows, coversWholeColumns(r, grid.rows) ? r.firstRow : r.lastRow);
        extent.columns =
            std::max(extent.columns, coversWholeRows(r, grid.rows, grid.columns) ? r.firstColumn : r.lastColumn);
    }
    if (!data.widths.empty()) {
        extent.columns = std::max(extent.columns, data.widths.rbegin()->first);
    }
    return extent;
}

std::optional<LongText> firstTooLongText(const Sheet& sheet, std::size_t maxUnits) {
    const SheetData& data = SheetAccess::data(sheet);
    // A text has at most as many UTF-16 units as UTF-8 bytes: only longer texts need counting, and
    // only when one of them is too long are the cells searched for it.
    std::unordered_map<std::uint32_t, std::size_t> tooLong;
    for (std::size_t i = 0; i < data.texts.size(); ++i) {
        if (data.texts[i].size() > maxUnits) {
            std::size_t units = biff::utf16Length(data.texts[i]);
            if (units > maxUnits) {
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

void checkWorkbookSheets(const std::vector<const Sheet*>& sheets) {
    if (sheets.empty()) {
        throw std::invalid_argument("a workbook has at least one sheet");
    }
    std::unordered_set<std::u16string> names;
    for (const Sheet* sheet : sheets) {
        if (sheet == nullptr) {
            throw std::invalid_argument("a workbook's sheet is null");
        }
        std::u16string name = biff::utf8ToUtf16(sheet->name());
        std::transform(name.begin(), name.end(), name.begin(), lowerCase);
        if (!names.insert(std::move(name)).second) {
            throw std::invalid_argument("two sheets of a workbook are named " + sheet->name());
        }
    }
}

// The rows are taken band by band: the resolved looks are constant between the rows where a row or
// cell-level setting starts or ends, so they are computed once per band.
struct SheetLayout::Impl {
    Impl(const Sheet& sheet, Grid grid);

    bool enterNextBand();
    bool nextRow(Row& row);
    // The look of a cell of the current band holding a value of `format` (General for texts and
    // blanks); looked up once per band, column and format.
    std::uint32_t cellLook(int column, NumberFormat format) {
        int& cached = lookCache[static_cast<std::size_t>(column)][static_cast<std::size_t>(format)];
        if (cached < 0) {
            cached = static_cast<int>(lookTable.index(look[static_cast<std::size_t>(column)], format));
        }
        return static_cast<std::uint32_t>(cached);
    }

    const SheetData& data;
    Grid grid;
    int lastRow = 0;
    int width = 0; // the columns whose cells are examined
    Range selection;
    std::optional<PageSetup> pageSetup;
    std::vector<ColumnRun> columns;
    LookTable lookTable;

    std::vector<std::size_t> columnSettings; // whole-column settings
    std::vector<std::size_t> rowSettings;    // row and cell-level settings, by first row
    std::vector<LookKey> columnLook;         // the columns' own formats, 1 to grid.columns
    std::vector<bool> columnFormatted;
    std::vector<int> breaks; // the rows where a band starts, and the row after the last

    // The current band.
    std::size_t nextBand = 0;
    int row = 0; // the next row to examine
    int bandEnd = 0;
    std::vector<std::size_t> active; // its row and cell-level settings
    std::size_t nextSetting = 0;     // the first of rowSettings not yet active
    std::vector<int> values[kPropertyCount];
    std::vector<LookKey> look; // each column's resolved look
    std::vector<bool> needsBlank;
    std::vector<std::array<int, 4>> lookCache; // per column and number format, -1 until needed
    bool anyBlank = false;
    bool rowFormatted = false;
    LookKey rowLook = kDefaultKey;
    std::uint32_t rowLookIndex = kDefaultLook;
};

SheetLayout::Impl::Impl(const Sheet& sheet, Grid g) : data(SheetAccess::data(sheet)), grid(g) {
    Extent extent = sheetExtent(sheet, grid);
    if (extent.rows > grid.rows || extent.columns > grid.columns) {
        throw std::logic_error("the sheet exceeds the grid of the format");
    }
    // Whole-row settings reach beyond the cells: their rows are written too.
    lastRow = extent.rows;
    for (const Setting& setting : data.settings) {
        if (coversWholeRows(setting.range, grid.rows, grid.columns)) {
            lastRow = std::max(lastRow, std::min(setting.range.lastRow, grid.rows));
        } else {
            width = std::max(width, std::min(setting.range.lastColumn, grid.columns));
        }
    }
    width = std::max(width, extent.columns);
    const Range& s = data.selection;
    selection = {std::clamp(s.firstRow, 1, grid.rows), std::clamp(s.firstColumn, 1, grid.columns),
                 std::clamp(s.lastRow, 1, grid.rows), std::clamp(s.lastColumn, 1, grid.columns)};
    pageSetup = data.pageSetup;
    if (pageSetup) {
        pageSetup->titleRows = std::clamp(pageSetup->titleRows, 0, grid.rows);
    }

    for (std::size_t i = 0; i < data.settings.size(); ++i) {
        if (coversWholeColumns(data.settings[i].range, grid.rows)) {
            columnSettings.push_back(i);
        } else {
            rowSettings.push_back(i);
        }
    }
    std::stable_sort(rowSettings.begin(), rowSettings.end(), [&](std::size_t a, std::size_t b) {
        return data.settings[a].range.firstRow < data.settings[b].range.firstRow;
    });

    // The columns' own formats: what an empty cell of a column shows.
    const std::size_t gridColumns = static_cast<std::size_t>(grid.columns);
    for (int p = 0; p < kPropertyCount; ++p) {
        values[p].assign(gridColumns + 1, kDefaultValues[p]);
    }
    columnFormatted.assign(gridColumns + 1, false);
    for (std::size_t i : columnSettings) {
        const Range& r = data.settings[i].range;
        paint(data.settings[i], grid.columns, values);
        for (int c = r.firstColumn; c <= std::min(grid.columns, r.lastColumn); ++c) {
            columnFormatted[static_cast<std::size_t>(c)] = true;
        }
    }
    columnLook.assign(gridColumns + 1, kDefaultKey);
    std::vector<std::optional<std::uint32_t>> columnLookIndex(gridColumns + 1);
    for (std::size_t c = 1; c <= gridColumns; ++c) {
        if (columnFormatted[c]) {
            int resolved[kPropertyCount];
            for (int p = 0; p < kPropertyCount; ++p) {
                resolved[p] = values[p][c];
            }
            columnLook[c] = packLook(resolved);
            columnLookIndex[c] = lookTable.index(columnLook[c], NumberFormat::General);
        }
    }
    // Neighbouring columns with equal settings make one run.
    auto widthOf = [&](int column) {
        auto found = data.widths.find(column);
        return found != data.widths.end() ? std::optional<int>(found->second) : std::nullopt;
    };
    for (int c = 1; c <= grid.columns;) {
        ColumnRun run{c, c, widthOf(c), columnLookIndex[static_cast<std::size_t>(c)]};
        if (!run.width && !run.look) {
            ++c;
            continue;
        }
        while (run.last < grid.columns && widthOf(run.last + 1) == run.width &&
               columnLookIndex[static_cast<std::size_t>(run.last + 1)] == run.look) {
            ++run.last;
        }
        c = run.last + 1;
        columns.push_back(run);
    }

    // The rows where the active row and cell-level settings change.
    breaks = {1, lastRow + 1};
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

    look.resize(static_cast<std::size_t>(width) + 1);
    needsBlank.resize(static_cast<std::size_t>(width) + 1);
    lookCache.resize(static_cast<std::size_t>(width) + 1);
}

bool SheetLayout::Impl::enterNextBand() {
    if (nextBand + 1 >= breaks.size()) {
        return false;
    }
    int bandFirst = breaks[nextBand];
    bandEnd = breaks[nextBand + 1];
    row = bandFirst;
    ++nextBand;
    while (nextSetting < rowSettings.size() && data.settings[rowSettings[nextSetting]].range.firstRow <= bandFirst) {
        active.push_back(rowSettings[nextSetting++]);
    }
    std::erase_if(active, [&](std::size_t i) { return data.settings[i].range.lastRow < bandFirst; });
    std::sort(active.begin(), active.end());

    // Resolve: column settings and active settings together, in the order of the calls.
    const std::size_t columnCount = static_cast<std::size_t>(width) + 1;
    for (int p = 0; p < kPropertyCount; ++p) {
        values[p].assign(columnCount, kDefaultValues[p]);
    }
    int rowValues[kPropertyCount];
    std::copy(std::begin(kDefaultValues), std::end(kDefaultValues), rowValues);
    rowFormatted = false;
    std::size_t ci = 0;
    std::size_t ai = 0;
    while (ci < columnSettings.size() || ai < active.size()) {
        std::size_t next = 0;
        if (ai >= active.size() || (ci < columnSettings.size() && columnSettings[ci] < active[ai])) {
            next = columnSettings[ci++];
        } else {
            next = active[ai++];
            if (coversWholeRows(data.settings[next].range, grid.rows, grid.columns)) {
                rowFormatted = true;
                rowValues[static_cast<int>(data.settings[next].property)] = data.settings[next].value;
            }
        }
        paint(data.settings[next], width, values);
    }
    rowLook = packLook(rowValues);
    // An empty cell shows its row's format, or else its column's: it needs a blank where its own
    // look differs from that.
    anyBlank = false;
    for (std::size_t c = 1; c < columnCount; ++c) {
        int resolved[kPropertyCount];
        for (int p = 0; p < kPropertyCount; ++p) {
            resolved[p] = values[p][c];
        }
        look[c] = packLook(resolved);
        LookKey shown = rowFormatted ? rowLook : columnFormatted[c] ? columnLook[c] : kDefaultKey;
        needsBlank[c] = look[c] != shown;
        anyBlank = anyBlank || needsBlank[c];
        lookCache[c] = {-1, -1, -1, -1};
    }
    if (rowFormatted) {
        rowLookIndex = lookTable.index(rowLook, NumberFormat::General);
    }
    return true;
}

bool SheetLayout::Impl::nextRow(Row& out) {
    for (;;) {
        if (row >= bandEnd && !enterNextBand()) {
            return false;
        }
        int r = row++;
        const std::vector<StoredCell>* stored =
            r <= static_cast<int>(data.rows.size()) ? &data.rows[static_cast<std::size_t>(r - 1)] : nullptr;
        bool hasValues = stored != nullptr && !stored->empty();
        if (!hasValues && !anyBlank && !rowFormatted) {
            continue;
        }
        out.cells.clear();
        int storedColumns = hasValues ? static_cast<int>(stored->size()) : 0;
        int tallest = rowFormatted ? fontSizeOf(rowLook) : kDefaultFontSize;
        bool anyCell = false;
        for (int c = 1; c <= width; ++c) {
            const StoredCell* cell = c <= storedColumns ? &(*stored)[static_cast<std::size_t>(c - 1)] : nullptr;
            if (cell != nullptr && cell->kind == CellKind::Number) {
                out.cells.push_back({cell->number, c, cellLook(c, cell->format), 0, CellType::Number});
            } else if (cell != nullptr && cell->kind == CellKind::Text) {
                out.cells.push_back({0, c, cellLook(c, NumberFormat::General), cell->text, CellType::Text});
            } else if (needsBlank[static_cast<std::size_t>(c)]) {
                out.cells.push_back({0, c, cellLook(c, NumberFormat::General), 0, CellType::Blank});
            } else {
                continue;
            }
            if (!anyCell) {
                tallest = 0;
                anyCell = true;
            }
            tallest = std::max(tallest, fontSizeOf(look[static_cast<std::size_t>(c)]));
        }
        if (!anyCell && !rowFormatted) {
            continue;
        }
        out.row = r;
        out.look = rowFormatted ? std::optional<std::uint32_t>(rowLookIndex) : std::nullopt;
        out.tallestFont = tallest;
        return true;
    }
}

SheetLayout::SheetLayout(const Sheet& sheet, Grid grid) : m_impl(std::make_unique<Impl>(sheet, grid)) {}
SheetLayout::~SheetLayout() = default;

const std::string& SheetLayout::name() const {
    return m_impl->data.name;
}

const std::vector<std::string>& SheetLayout::fontNames() const {
    return m_impl->data.fontNames;
}

const std::vector<ColumnRun>& SheetLayout::columns() const {
    return m_impl->columns;
}

const std::vector<Range>& SheetLayout::merges() const {
    return m_impl->data.merges;
}

Range SheetLayout::selection() const {
    return m_impl->selection;
}

const std::optional<PageSetup>& SheetLayout::pageSetup() const {
    return m_impl->pageSetup;
}

int SheetLayout::lastRow() const {
    return m_impl->lastRow;
}

int SheetLayout::lastColumn() const {
    return m_impl->width;
}

bool SheetLayout::nextRow(Row& row) {
    return m_impl->nextRow(row);
}

const std::vector<Look>& SheetLayout::looks() const {
    return m_impl->lookTable.looks();
}

std::string_view SheetLayout::text(std::uint32_t index) const {
    return m_impl->data.texts[index];
}

std::size_t SheetLayout::textCount() const {
    return m_impl->data.texts.size();
}

} // namespace spreadsheet::layout
