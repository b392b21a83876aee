/*
 * Keeps one sheet's cells, formatting, merges and print and chart settings for the writers to read
 * through SheetAccess. Cells inside kSheetMaxRows x kSheetMaxColumns live in a grid of growing row
 * vectors, with each distinct text stored once and referenced by index. Cells beyond the grid go
 * to a map so that saving can refuse them. Formatting calls are only appended in call order, and
 * format() resolves a cell by walking them newest first. lastRow and lastColumn combine extents
 * recorded by setting and merge calls with a scan of the stored values.
 */
#include "sheet.h"

#include "common/number_format.h"
#include "common/text.h"
#include "sheet_impl.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace spreadsheet {

using detail::Property;
using detail::StoredCell;

namespace {

// Only the lower bound is checked here: cells past the grid are stored in `outside` rather than
// rejected.
void checkIndex(int row, int column) {
    if (row < 1 || column < 1) {
        throw std::out_of_range("sheet rows and columns are 1-based");
    }
}

// After taking minima, the top-left corner is the smallest index, so checking it alone covers all
// four; {5,3,2,0} becomes {2,0,5,3} and throws for column 0.
Range normalised(const Range& range) {
    Range result{std::min(range.firstRow, range.lastRow), std::min(range.firstColumn, range.lastColumn),
                 std::max(range.firstRow, range.lastRow), std::max(range.firstColumn, range.lastColumn)};
    checkIndex(result.firstRow, result.firstColumn);
    return result;
}

// Both edges are inclusive, so A1:B2 and B2:C3 overlap through their shared cell B2.
bool overlaps(const Range& a, const Range& b) {
    return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstColumn <= b.lastColumn &&
           b.firstColumn <= a.lastColumn;
}

// The length in UTF-8 bytes of the code point that starts at `text[at]`.
std::size_t codePointLength(std::string_view text, std::size_t at) {
    // Continuation bytes (0x80 to 0xBF) count as length 1; a lead byte such as 0xE5 gives 3.
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Clipped to the bytes left, so a sequence cut off at the end never reaches past `text`.
    return std::min(length, text.size() - at);
}

} // namespace

Sheet::Sheet() : m_impl(std::make_unique<Impl>()) {}
Sheet::Sheet(Sheet&&) noexcept = default;
Sheet& Sheet::operator=(Sheet&&) noexcept = default;
Sheet::~Sheet() = default;

void Sheet::setName(std::string_view name) {
    std::string result;
    // A 4-byte code point takes two units. With 30 units used, such a character needs 32 > 31 and
    // ends the name, so cutting never splits a character.
    std::size_t units = 0; // UTF-16 units, as the format counts them
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = codePointLength(name, i);
        std::size_t needed = length == 4 ? 2 : 1;
        if (units + needed > 31) {
            break;
        }
        char c = name[i];
        // Only single-byte code points are tested, so bytes inside multi-byte characters are never
        // replaced.
        bool forbidden = length == 1 && (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' ||
                                         c == ']' || c == '\0');
        if (forbidden) {
            result += '_';
        } else {
            result.append(name.substr(i, length));
        }
        units += needed;
        i += length;
    }
    // Apostrophes are checked after shortening, so the test sees the final first and last
    // characters.
    if (!result.empty() && result.front() == '\'') {
        result.front() = '_';
    }
    if (!result.empty() && result.back() == '\'') {
        result.back() = '_';
    }
    // Every non-empty input keeps at least one character, so only an empty input gets the default.
    m_impl->name = result.empty() ? "Sheet1" : result;
}

const std::string& Sheet::name() const {
    return m_impl->name;
}

namespace {

// Grows the row list to `row` and that row to `column` with empty cells; callers have already
// checked both are at least 1.
StoredCell* cellSlot(detail::SheetData& data, int row, int column) {
    if (row > kSheetMaxRows || column > kSheetMaxColumns) {
        return nullptr;
    }
    if (static_cast<int>(data.rows.size()) < row) {
        data.rows.resize(static_cast<std::size_t>(row));
    }
    std::vector<StoredCell>& cells = data.rows[static_cast<std::size_t>(row - 1)];
    if (static_cast<int>(cells.size()) < column) {
        cells.resize(static_cast<std::size_t>(column));
    }
    return &cells[static_cast<std::size_t>(column - 1)];
}

} // namespace

void Sheet::putText(int row, int column, std::string text) {
    checkIndex(row, column);
    StoredCell* slot = cellSlot(*m_impl, row, column);
    if (slot == nullptr) {
        CellValue value;
        value.kind = text.empty() ? CellKind::Empty : CellKind::Text;
        value.text = std::move(text);
        // Empty text is stored too, as an Empty entry, so it overwrites an earlier value outside
        // the grid.
        m_impl->outside[{row, column}] = std::move(value);
        return;
    }
    // Resetting the slot drops the value only; formatting lives in `settings` and stays.
    if (text.empty()) {
        *slot = StoredCell{};
        return;
    }
    // Identical texts share one index. The map's view keys point into the deque, whose push_back
    // does not move existing strings. Texts are never removed, even when their cells are
    // overwritten.
    auto found = m_impl->textIndex.find(text);
    std::uint32_t index = 0;
    if (found != m_impl->textIndex.end()) {
        index = found->second;
    } else {
        index = static_cast<std::uint32_t>(m_impl->texts.size());
        m_impl->texts.push_back(std::move(text));
        m_impl->textIndex.emplace(m_impl->texts.back(), index);
    }
    *slot = StoredCell{0, index, CellKind::Text, NumberFormat::General};
}

void Sheet::putEntry(int row, int column, std::string_view text) {
    // Only one apostrophe is removed: "''x" stores "'x".
    if (!text.empty() && text.front() == '\'') {
        text.remove_prefix(1);
    }
    putText(row, column, std::string(text));
}

void Sheet::putNumber(int row, int column, double value, NumberFormat format) {
    checkIndex(row, column);
    if (!std::isfinite(value)) {
        putText(row, column, "#NUM!");
        return;
    }
    // The rounded value is what gets stored, so value() returns 74.2 for 74.15 under OneDecimal.
    double stored = format == NumberFormat::Whole         ? common::roundFixed(value, 0)
                    : format == NumberFormat::OneDecimal  ? common::roundFixed(value, 1)
                    : format == NumberFormat::TwoDecimals ? common::roundFixed(value, 2)
                                                          : common::roundGeneral(value);
    // A result of -0.0 compares equal to 0, and assigning 0 turns it into +0.
    if (stored == 0) {
        stored = 0; // no negative zero: it would show as "-0"
    }
    StoredCell* slot = cellSlot(*m_impl, row, column);
    if (slot == nullptr) {
        CellValue cell;
        cell.kind = CellKind::Number;
        cell.number = stored;
        cell.format = format;
        m_impl->outside[{row, column}] = std::move(cell);
        return;
    }
    *slot = StoredCell{stored, 0, CellKind::Number, format};
}

void Sheet::putCode(int row, int column, std::string_view code) {
    // Digit strings are stored as General numbers, which putNumber rounds to 15 significant
    // digits, so longer codes do not keep every digit.
    if (common::isAsciiDigits(code)) {
        putNumber(row, column, std::strtod(std::string(code).c_str(), nullptr), NumberFormat::General);
    } else {
        putText(row, column, std::string(code));
    }
}

namespace {

void addSetting(detail::SheetData& data, const Range& range, Property property, int value) {
    Range r = normalised(range);
    data.settings.push_back({r, property, value});
    // Whole rows and whole columns are left out of the extent, so Range::row(3) does not push
    // lastColumn to kSheetMaxColumns.
    if (detail::isCellLevel(r, kSheetMaxRows, kSheetMaxColumns)) {
        data.settingLastRow = std::max(data.settingLastRow, r.lastRow);
        data.settingLastColumn = std::max(data.settingLastColumn, r.lastColumn);
    }
}

} // namespace

void Sheet::merge(const Range& range) {
    Range r = normalised(range);
    // The range is normalised first, so a single-cell merge at column 0 still throws.
    if (r.firstRow == r.lastRow && r.firstColumn == r.lastColumn) {
        return;
    }
    std::vector<Range>& merges = m_impl->merges;
    // Equal ranges are kept, and the find below stops a second copy.
    std::erase_if(merges, [&](const Range& existing) { return existing != r && overlaps(existing, r); });
    if (std::find(merges.begin(), merges.end(), r) == merges.end()) {
        merges.push_back(r);
    }
    // The extent only grows, even when this merge later replaces earlier ones or repeats one.
    m_impl->mergeLastRow = std::max(m_impl->mergeLastRow, r.lastRow);
    m_impl->mergeLastColumn = std::max(m_impl->mergeLastColumn, r.lastColumn);
}

void Sheet::setFontName(const Range& range, std::string_view name) {
    if (name.empty()) {
        name = kDefaultFontName;
    }
    std::vector<std::string>& names = m_impl->fontNames;
    auto found = std::find(names.begin(), names.end(), name);
    // The index is taken before the append, so a new name gets names.size(), the position it is
    // about to take. An empty name maps to index 0, the default face.
    int index = static_cast<int>(found - names.begin());
    if (found == names.end()) {
        names.emplace_back(name);
    }
    addSetting(*m_impl, range, Property::FontName, index);
}

void Sheet::setFontSize(const Range& range, int points) {
    // 500 becomes 409 and 0 becomes 1.
    addSetting(*m_impl, range, Property::FontSize, std::clamp(points, 1, 409));
}

void Sheet::setBorders(const Range& range) {
    addSetting(*m_impl, range, Property::Borders, 1);
}

void Sheet::setHorizontalAlignment(const Range& range, HorizontalAlignment alignment) {
    addSetting(*m_impl, range, Property::Horizontal, static_cast<int>(alignment));
}

void Sheet::setVerticalAlignment(const Range& range, VerticalAlignment alignment) {
    addSetting(*m_impl, range, Property::Vertical, static_cast<int>(alignment));
}

void Sheet::setColumnWidth(int column, int characters) {
    checkIndex(1, column);
    // Only column ≥ 1 is checked; -5 characters becomes 0.
    m_impl->widths[column] = std::clamp(characters, 0, 255);
}

void Sheet::select(const Range& range) {
    m_impl->selection = normalised(range);
}

CellValue Sheet::value(int row, int column) const {
    checkIndex(row, column);
    // Positions past the grid are looked up in `outside`; a missing one reads as an empty cell.
    if (row > kSheetMaxRows || column > kSheetMaxColumns) {
        auto found = m_impl->outside.find({row, column});
        return found != m_impl->outside.end() ? found->second : CellValue{};
    }
    CellValue result;
    const StoredCell* cell = m_impl->cell(row, column);
    // cell() returns null for positions past the row's length, so unput cells read as empty.
    if (cell == nullptr || cell->kind == CellKind::Empty) {
        return result;
    }
    result.kind = cell->kind;
    result.format = cell->format;
    if (cell->kind == CellKind::Number) {
        result.number = cell->number;
    } else {
        result.text = m_impl->texts[cell->text];
    }
    return result;
}

CellFormat Sheet::format(int row, int column) const {
    checkIndex(row, column);
    int values[detail::kPropertyCount];
    bool found[detail::kPropertyCount] = {};
    std::copy(std::begin(detail::kDefaultValues), std::end(detail::kDefaultValues), values);
    int left = detail::kPropertyCount;
    const std::vector<detail::Setting>& settings = m_impl->settings;
    // Walks newest first and stops once all five properties are found. After
    // setFontSize(Range::row(1), 14) and then setHorizontalAlignment(Range::column(2), Center),
    // cell (1,2) gets 14 from the older call and Center from the newer one.
    for (auto it = settings.rbegin(); it != settings.rend() && left > 0; ++it) {
        int p = static_cast<int>(it->property);
        if (!found[p] && it->range.contains(row, column)) {
            found[p] = true;
            values[p] = it->value;
            --left;
        }
    }
    CellFormat result;
    // values follow Property order; with no FontName setting, index 0 gives the default face.
    result.fontName = m_impl->fontNames[static_cast<std::size_t>(values[0])];
    result.fontSize = values[1];
    result.borders = values[2] != 0;
    result.horizontal = static_cast<HorizontalAlignment>(values[3]);
    result.vertical = static_cast<VerticalAlignment>(values[4]);
    return result;
}

const std::vector<Range>& Sheet::merges() const {
    return m_impl->merges;
}

std::optional<int> Sheet::columnWidth(int column) const {
    // Unset columns give nullopt, and no index check is made here.
    auto found = m_impl->widths.find(column);
    return found != m_impl->widths.end() ? std::optional<int>(found->second) : std::nullopt;
}

const Range& Sheet::selection() const {
    return m_impl->selection;
}

void Sheet::setPageSetup(const PageSetup& setup) {
    m_impl->pageSetup = setup;
}

const std::optional<PageSetup>& Sheet::pageSetup() const {
    return m_impl->pageSetup;
}

void Sheet::addChart(Chart chart) {
    if (chart.series.empty()) {
        throw std::invalid_argument("a chart needs a series");
    }
    auto withinSheet = [](int row, int column) {
        return row >= 1 && column >= 1 && row <= kSheetMaxRows && column <= kSheetMaxColumns;
    };
    // One row or one column of cells within the sheet, its top-left corner first.
    auto line = [&withinSheet](const Range& range) {
        Range result{std::min(range.firstRow, range.lastRow), std::min(range.firstColumn, range.lastColumn),
                     std::max(range.firstRow, range.lastRow), std::max(range.firstColumn, range.lastColumn)};
        if (!withinSheet(result.firstRow, result.firstColumn) || !withinSheet(result.lastRow, result.lastColumn) ||
            (result.firstRow != result.lastRow && result.firstColumn != result.lastColumn)) {
            throw std::invalid_argument("a chart series' cells are one row or one column of the sheet");
        }
        return result;
    };
    auto noFormula = [](const std::string& text) {
        if (!text.empty() && text.front() == '=') {
            throw std::invalid_argument("a chart's texts do not begin with \"=\"");
        }
    };
    // Everything is checked before the append, so a throw leaves `charts` unchanged; the series
    // ranges are normalised in the chart's own copy.
    if (!withinSheet(chart.row, chart.column) || chart.widthPixels < 1 || chart.heightPixels < 1) {
        throw std::invalid_argument("a chart lies within the sheet and has a size");
    }
    noFormula(chart.title);
    noFormula(chart.categoryAxisTitle);
    noFormula(chart.valueAxisTitle);
    for (ChartSeries& series : chart.series) {
        noFormula(series.name);
        series.categories = line(series.categories);
        series.values = line(series.values);
    }
    m_impl->charts.push_back(std::move(chart));
}

const std::vector<Chart>& Sheet::charts() const {
    return m_impl->charts;
}

int Sheet::lastRow() const {
    // Settings and merges set the floor, and the scan only looks for value rows above it.
    return m_impl->lastValueRow(std::max(m_impl->settingLastRow, m_impl->mergeLastRow));
}

int Sheet::lastColumn() const {
    return m_impl->lastValueColumn(std::max(m_impl->settingLastColumn, m_impl->mergeLastColumn));
}

namespace detail {

int SheetData::lastValueRow(int atLeast) const {
    int last = atLeast;
    // Scans down from the last stored row and stops at the first that holds a value. Rows emptied
    // by putText("") stay in the vector, so the kind must be tested.
    for (int row = static_cast<int>(rows.size()); row > last; --row) {
        const std::vector<StoredCell>& cells = rows[static_cast<std::size_t>(row - 1)];
        if (std::any_of(cells.begin(), cells.end(), [](const StoredCell& c) { return c.kind != CellKind::Empty; })) {
            last = row;
            break;
        }
    }
    // Outside cells can lie in low rows when only their column is past the grid, hence the max.
    for (const auto& [position, value] : outside) {
        if (value.kind != CellKind::Empty) {
            last = std::max(last, position.first);
        }
    }
    return last;
}

int SheetData::lastValueColumn(int atLeast) const {
    int last = atLeast;
    // Rows differ in length, so every row is scanned, each only down to the largest column found
    // so far.
    for (const std::vector<StoredCell>& cells : rows) {
        for (int column = static_cast<int>(cells.size()); column > last; --column) {
            if (cells[static_cast<std::size_t>(column - 1)].kind != CellKind::Empty) {
                last = column;
                break;
            }
        }
    }
    for (const auto& [position, value] : outside) {
        if (value.kind != CellKind::Empty) {
            last = std::max(last, position.second);
        }
    }
    return last;
}

} // namespace detail

} // namespace spreadsheet
