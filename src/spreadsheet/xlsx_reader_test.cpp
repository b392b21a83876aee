/*
 * Tests the streaming .xlsx reader against packages built in memory and against real fixture
 * files. A Book describes a package, parts() turns it into named zip entries, and zipArchive
 * writes them with libzip, stored or deflated. readXlsx hands the bytes to xlsx::readWorkbook, and
 * expectCells compares the filled CellStore with the expected Cell list. Refusal cases damage
 * packages by replacing or removing parts, or by patching zip header fields through findEntry and
 * withEntryField, then check the exact text of the common::Refusal thrown. Wherever a loop over
 * `stored` runs, both the stored and the deflated form of a package are read.
 */
#include "xlsx_reader.h"

#include "biff_reader.h"
#include "cell_store.h"
#include "common/errors.h"
#include "common/messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace spreadsheet {
namespace {

using testing_support::fixture;
using testing_support::readFile;

// --- Packages built by hand ---------------------------------------------------------------------

// The entries of a zip archive: name → content.
using Parts = std::map<std::string, std::string>;

// The archive of `parts`, all stored (uncompressed) or all deflated, written with libzip in memory.
std::string zipArchive(const Parts& parts, bool stored = false) {
    // The error record is needed only while creating the buffer source and opening the archive,
    // and it is released right after either way.
    zip_error_t zipError;
    zip_error_init(&zipError);
    // An empty, growable buffer source that libzip writes the whole archive into on zip_close.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    zip_t* zip = buffer != nullptr ? zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError) : nullptr;
    zip_error_fini(&zipError);
    // When the open fails, no archive owns the buffer source, so it is freed here; the empty
    // string returned then makes the calling test fail on its expectations.
    if (zip == nullptr) {
        if (buffer != nullptr) {
            zip_source_free(buffer);
        }
        ADD_FAILURE() << "libzip cannot open an archive in memory";
        return {};
    }
    // zip_close frees the archive's sources. The extra reference keeps the buffer alive so the
    // written bytes can be read back, and the zip_source_free at the end drops that reference.
    zip_source_keep(buffer); // kept for reading after zip_close
    for (const auto& [name, content] : parts) {
        // With freep 0 the content stays owned by `parts`, which must stay alive until zip_close
        // has written the archive; the caller's reference guarantees that.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        // A failed source becomes index -1, so the single check below covers both failures. Names
        // are flagged as UTF-8 so that names such as 成绩.txt are kept as written.
        zip_int64_t index = source != nullptr ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        // Every entry gets the same method. Stored keeps the XML bytes readable in the archive,
        // which withChangedByte relies on; deflated is how real packages are written.
        if (index < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                                  stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0) {
            // The failure is recorded and the loop goes on, so the archive is still written with
            // the remaining entries.
            ADD_FAILURE() << "libzip cannot add " << name;
        }
    }
    std::string bytes;
    zip_stat_t stat;
    // The steps must run in this order: the archive has to be written before its size can be read,
    // and the source has to be opened before it can be read.
    if (zip_close(zip) == 0 && zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        // stat.size is the size of the whole archive that zip_close wrote into the buffer.
        bytes.resize(stat.size);
        if (zip_source_read(buffer, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
            ADD_FAILURE() << "libzip cannot read the archive back";
        }
        zip_source_close(buffer);
    } else {
        ADD_FAILURE() << "libzip cannot write the archive";
    }
    // Drops the reference taken by zip_source_keep; on every path that reaches here, that
    // reference is still held.
    zip_source_free(buffer);
    return bytes;
}

// Reads four bytes at `at` as a little-endian number, as zip headers store them; the highest byte,
// at at+3, is shifted in first. Reading past the end throws std::out_of_range from
// std::string::at.
std::uint32_t le32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}
// Reads two little-endian bytes; for example, the bytes 0x34 0x12 give 0x1234.
unsigned le16At(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes.at(at)) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes.at(at + 1))) << 8;
}
// Writes the low `size` bytes of `value` at `at`, low byte first; with size 2 only the lower 16
// bits are written.
void putLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * i));
    }
}

// Where an entry's local header and central directory header start in an archive.
struct EntryHeaders {
    std::size_t local = 0;
    std::size_t central = 0;
};
// Walks the central directory, starting from the end-of-central-directory record, whose entry
// count is at offset 10 and whose directory start is at offset 16. Each central header holds the
// name length at 28, the extra and comment lengths at 30 and 32, the local header offset at 42 and
// the name at 46. Returns nullopt when there is no end record or no entry named exactly `name`.
std::optional<EntryHeaders> findEntry(const std::string& bytes, const std::string& name) {
    // Searching from the back finds the end record, which follows every entry's data and the
    // directory itself.
    std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) {
        return std::nullopt;
    }
    std::size_t at = le32At(bytes, end + 16);
    for (unsigned i = 0; i < le16At(bytes, end + 10); ++i) {
        std::size_t nameLength = le16At(bytes, at + 28);
        // compare gives 0 only when the stored name has both the length and the bytes of `name`,
        // so a longer name sharing its prefix does not match.
        if (bytes.compare(at + 46, nameLength, name) == 0) {
            return EntryHeaders{le32At(bytes, at + 42), at};
        }
        // The next header follows the fixed 46 bytes and the three variable fields. For example, a
        // 24-byte name with no extra field and no comment moves on by 70.
        at += 46 + nameLength + le16At(bytes, at + 30) + le16At(bytes, at + 32);
    }
    return std::nullopt;
}

// Changes a field in both headers of an entry: the compression method (local header offset 8,
// central 10), the checksum (14, 16) or the uncompressed size (22, 24).
enum class Field { Method, Checksum, Size };
// Takes `bytes` by value and returns the changed copy, so a package can be patched twice in a row,
// as the bomb test does. Both headers are patched so the local and central records agree.
std::string withEntryField(std::string bytes, const std::string& name, Field field, std::uint32_t value) {
    std::optional<EntryHeaders> entry = findEntry(bytes, name);
    // A missing entry fails the test but still returns the archive unchanged, so the case runs on
    // and also fails on its own expectation.
    if (!entry) {
        ADD_FAILURE() << "no entry " << name;
        return bytes;
    }
    if (field == Field::Method) {
        putLe(bytes, entry->local + 8, value, 2);
        putLe(bytes, entry->central + 10, value, 2);
    } else if (field == Field::Checksum) {
        putLe(bytes, entry->local + 14, value, 4);
        putLe(bytes, entry->central + 16, value, 4);
    } else {
        putLe(bytes, entry->local + 22, value, 4);
        putLe(bytes, entry->central + 24, value, 4);
    }
    return bytes;
}

// The main namespace of transitional sheets and workbooks, with kStrictMain as its strict
// counterpart; the two relationship namespaces below differ the same way. Package relationships
// use one namespace in both conformances.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr const char* kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kStrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

// Wraps `sheetData` into a whole worksheet part whose <dimension> is always A1, whatever cells it
// holds. The namespace defaults to the transitional one.
std::string worksheetXml(const std::string& sheetData, const std::string& ns = kMain) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + ns +
           "\"><dimension ref=\"A1\"/><sheetData>" + sheetData + "</sheetData></worksheet>";
}

// One sheet of the workbook: a <sheet> element, a relationship of type `kind`, and, when xml is
// not empty, the part itself.
struct SheetPart {
    std::string name;
    std::string kind;   // the relationship type's last word: worksheet, chartsheet, ...
    std::string target; // as the workbook's relationship writes it
    std::string xml;    // the part; none when empty
    std::string part{}; // the part's name when the target does not simply lead from the workbook's folder
};

// A package as spreadsheet programs write it: content types, the package's relationships, the
// workbook with its relationships, its sheets, and optionally shared strings and styles.
struct Book {
    // Written to the workbook's <sheets> in this order; a sheet's position gives its sheetId and
    // its relationship id rIdS1, rIdS2, and so on.
    std::vector<SheetPart> sheets;
    std::optional<std::string> sharedStrings; // the content of <sst>
    std::optional<std::string> styles;        // the content of <styleSheet>
    // Switches the relationship types and the main namespace of the workbook, shared strings and
    // styles to their strict forms; sheet XML is used exactly as given.
    bool strict = false;
    // The workbook's part name. Its folder, up to the last '/', is where shared strings, styles
    // and relative sheet targets are placed.
    std::string workbook = "xl/workbook.xml";
    // Declared for the workbook part in [Content_Types].xml; the XlsbContentType case changes it.
    std::string workbookContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";

    // Builds every part by name. The map keeps one content per name, so a later write to the same
    // name replaces the earlier one.
    Parts parts() const {
        const std::string relationshipPrefix = std::string(strict ? kStrictRelationships : kRelationships) + "/";
        const std::string ns = strict ? kStrictMain : kMain;
        // For xl/workbook.xml the folder is "xl/". For a name without '/', rfind gives npos, npos
        // + 1 wraps to 0, and the folder is empty.
        const std::string folder = workbook.substr(0, workbook.rfind('/') + 1);
        Parts out;
        out["[Content_Types].xml"] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/" +
            workbook + "\" ContentType=\"" + workbookContentType + "\"/></Types>";
        // The package relationship points at the workbook with the officeDocument type; its target
        // is a path from the package root, with no leading '/'.
        out["_rels/.rels"] = "<Relationships xmlns=\"" + std::string(kPackageRelationships) +
                             "\"><Relationship Id=\"rId1\" Type=\"" + relationshipPrefix +
                             "officeDocument\" Target=\"" + workbook + "\"/></Relationships>";
        std::string sheetList;
        std::string relationships;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const SheetPart& sheet = sheets[i];
            std::string id = "rIdS" + std::to_string(i + 1);
            sheetList +=
                "<sheet name=\"" + sheet.name + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
            relationships += "<Relationship Id=\"" + id + "\" Type=\"" + relationshipPrefix + sheet.kind +
                             "\" Target=\"" + sheet.target + "\"/>";
            // A sheet without XML still gets its <sheet> element and relationship, but its part is
            // left out of the package.
            if (!sheet.xml.empty()) {
                // The part name is the explicit `part` when given, otherwise an absolute target
                // without its leading '/', otherwise the target under the workbook's folder. For
                // example, worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml. The target must
                // not be empty here, because front() is read.
                std::string name = !sheet.part.empty()           ? sheet.part
                                   : sheet.target.front() == '/' ? sheet.target.substr(1)
                                                                 : folder + sheet.target;
                out[name] = sheet.xml;
            }
        }
        // Shared strings and styles are added only when set, with the fixed ids rIdT and rIdY and
        // with targets beside the workbook.
        if (sharedStrings) {
            relationships += "<Relationship Id=\"rIdT\" Type=\"" + relationshipPrefix +
                             "sharedStrings\" Target=\"sharedStrings.xml\"/>";
            out[folder + "sharedStrings.xml"] = "<sst xmlns=\"" + ns + "\">" + *sharedStrings + "</sst>";
        }
        if (styles) {
            relationships +=
                "<Relationship Id=\"rIdY\" Type=\"" + relationshipPrefix + "styles\" Target=\"styles.xml\"/>";
            out[folder + "styles.xml"] = "<styleSheet xmlns=\"" + ns + "\">" + *styles + "</styleSheet>";
        }
        // The workbook declares the r: prefix used by each sheet's r:id, in the namespace that
        // matches `strict`.
        out[workbook] = "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + (strict ? kStrictRelationships : kRelationships) +
                        "\"><sheets>" + sheetList + "</sheets></workbook>";
        // The workbook's relationships go in a _rels folder beside it, named after it:
        // xl/workbook.xml gives xl/_rels/workbook.xml.rels, and book/main.xml gives
        // book/_rels/main.xml.rels.
        out[folder + "_rels/" + workbook.substr(folder.size()) + ".rels"] =
            "<Relationships xmlns=\"" + std::string(kPackageRelationships) + "\">" + relationships + "</Relationships>";
        return out;
    }
    // Every call builds and zips the parts anew, so the deflated and stored forms of a book come
    // from the same parts.
    std::string bytes(bool stored = false) const { return zipArchive(parts(), stored); }
};

// A book of one worksheet named 成绩 whose <sheetData> holds `sheetData`.
Book book(const std::string& sheetData) {
    Book b;
    b.sheets.push_back({"成绩", "worksheet", "worksheets/sheet1.xml", worksheetXml(sheetData)});
    return b;
}
// The same book with a shared string table whose <sst> content is `sharedStrings`; cells refer to
// its entries by zero-based index.
Book book(const std::string& sheetData, const std::string& sharedStrings) {
    Book b = book(sheetData);
    b.sharedStrings = sharedStrings;
    return b;
}

// --- What the reader gives ----------------------------------------------------------------------

struct Cell {
    // One expected cell: its 1-based row and column, its kind, and the number and text the store
    // should give. The number is not compared for Text cells.
    int row;
    int column;
    ReadKind kind;
    double number;
    std::string text;
};
// A number cell shows no text, so its text is expected to be empty.
Cell number(int row, int column, double value) {
    return {row, column, ReadKind::Number, value, ""};
}
Cell text(int row, int column, std::string value) {
    return {row, column, ReadKind::Text, 0, std::move(value)};
}
// A boolean is expected both as the number 1 or 0 and as the text TRUE or FALSE.
Cell boolean(int row, int column, bool value) {
    return {row, column, ReadKind::Boolean, value ? 1.0 : 0.0, value ? "TRUE" : "FALSE"};
}
// An error keeps a numeric code and the text shown, for example error(2, 2, 0x07, "#DIV/0!").
Cell error(int row, int column, double code, std::string shown) {
    return {row, column, ReadKind::Error, code, std::move(shown)};
}

// Kinds are compared by name so that a failed expectation prints a readable word; "?" covers a
// value outside the enumerators.
const char* kindName(ReadKind kind) {
    switch (kind) {
    case ReadKind::Empty:
        return "Empty";
    case ReadKind::Number:
        return "Number";
    case ReadKind::Text:
        return "Text";
    case ReadKind::Boolean:
        return "Boolean";
    case ReadKind::Error:
        return "Error";
    }
    return "?";
}

// The store holds exactly `cells`: each as expected, and nothing else in the block they span.
void expectCells(const detail::CellStore& store, const std::vector<Cell>& cells) {
    // Maps each position to its expected cell; a later cell at the same position replaces an
    // earlier one.
    std::map<std::pair<int, int>, const Cell*> wanted;
    int lastRow = 0;
    int lastColumn = 0;
    for (const Cell& cell : cells) {
        wanted[{cell.row, cell.column}] = &cell;
        lastRow = std::max(lastRow, cell.row);
        lastColumn = std::max(lastColumn, cell.column);
    }
    // The store's extent must equal the furthest expected row and column, so an extent grown by an
    // empty cell fails here. With no expected cells, both must be 0.
    EXPECT_EQ(store.lastRow(), lastRow);
    EXPECT_EQ(store.lastColumn(), lastColumn);
    // The scan covers the larger of the two extents, so a stray cell outside the expected block is
    // reported too, not only missing cells.
    for (int row = 1; row <= std::max(lastRow, store.lastRow()); ++row) {
        for (int column = 1; column <= std::max(lastColumn, store.lastColumn()); ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << ", column " << column);
            ReadCell read = store.cell(row, column);
            auto it = wanted.find({row, column});
            if (it == wanted.end()) {
                // Every position not expected must read Empty; its text and number are printed to
                // show what was found instead.
                EXPECT_EQ(kindName(read.kind), kindName(ReadKind::Empty)) << read.text << " " << read.number;
                continue;
            }
            EXPECT_EQ(kindName(read.kind), kindName(it->second->kind));
            // Text is compared for every kind: it is empty for numbers, TRUE or FALSE for
            // booleans, and the shown text for errors.
            EXPECT_EQ(read.text, it->second->text);
            if (read.kind != ReadKind::Text) {
                EXPECT_EQ(read.number, it->second->number);
            }
        }
    }
}

// Reads the bytes under the name 成绩.xlsx and returns the finished store; a Refusal propagates and
// fails the calling test.
detail::CellStore readXlsx(const std::string& bytes, const xlsx::Limits& limits = xlsx::Limits()) {
    detail::CellStore store;
    xlsx::readWorkbook(bytes, "成绩.xlsx", store, limits);
    return store;
}

// --- Real workbooks: the same cells as the .xls of the same content -----------------------------

class RealXlsx : public ::testing::TestWithParam<const char*> {};

// Each real .xlsx fixture must give, cell for cell, the same kind, number and text that the BIFF
// reader gives for the .xls of the same content. The extent of 121 rows by 7 columns is asserted
// first, so an empty reference store cannot make the comparison pass.
TEST_P(RealXlsx, GivesTheCellsOfTheXlsWorkbook) {
    detail::CellStore expected;
    biff::readWorkbook(readFile(fixture("workbooks/lo-biff8-normal.xls")), "lo-biff8-normal.xls", expected);
    ASSERT_EQ(expected.lastRow(), 121);
    ASSERT_EQ(expected.lastColumn(), 7);
    detail::CellStore actual;
    xlsx::readWorkbook(readFile(fixture(std::string("workbooks/") + GetParam())), GetParam(), actual);
    EXPECT_EQ(actual.name(), expected.name());
    EXPECT_EQ(actual.lastRow(), expected.lastRow());
    EXPECT_EQ(actual.lastColumn(), expected.lastColumn());
    // ASSERT stops at the first differing cell, so one fault does not flood the output with every
    // later cell.
    for (int row = 1; row <= expected.lastRow(); ++row) {
        for (int column = 1; column <= expected.lastColumn(); ++column) {
            ReadCell want = expected.cell(row, column);
            ReadCell got = actual.cell(row, column);
            ASSERT_EQ(kindName(got.kind), kindName(want.kind)) << "row " << row << ", column " << column;
            ASSERT_EQ(got.number, want.number) << "row " << row << ", column " << column;
            ASSERT_EQ(got.text, want.text) << "row " << row << ", column " << column;
        }
    }
    // The first column keeps its leading zero as text, and a Chinese name in UTF-8 is read whole.
    EXPECT_EQ(actual.cell(2, 1).text, "010201001");
    EXPECT_EQ(actual.cell(2, 2).text, "魏玉芬");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealXlsx,
                         ::testing::Values("lo-normal.xlsx", "gnumeric-normal.xlsx", "openpyxl-normal.xlsx"),
                         [](const ::testing::TestParamInfo<const char*>& instance) {
                             std::string name = instance.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// --- Cells of small packages --------------------------------------------------------------------

struct CellCase {
    // The test's name, which also becomes the suffix of the instantiated test's name.
    const char* name;
    Book book;
    std::vector<Cell> cells;
    // The expected store.name(), which is the name of the first worksheet read.
    std::string sheetName = "成绩";
};

// Prints only the name, so gtest shows a case by its name instead of dumping the whole Book.
void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.name;
}

Book strictBook() {
    // Strict conformance, with the main namespace under a prefix in the sheet.
    Book b;
    b.strict = true;
    b.sharedStrings = "<si><t>严格</t></si>";
    // A1 reads the string through the strict shared-strings relationship by index 0, and B1 is a
    // plain number; every sheet element carries the x prefix.
    b.sheets.push_back({"Strict", "worksheet", "worksheets/sheet1.xml",
                        std::string("<x:worksheet xmlns:x=\"") + kStrictMain +
                            "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\">"
                            "<x:v>2.5</x:v></x:c></x:row></x:sheetData></x:worksheet>"});
    return b;
}

Book absoluteTargets() {
    // openpyxl writes the workbook's relationships with absolute targets.
    Book b;
    // The target starts with '/', so parts() places the part at xl/worksheets/sheet1.xml, and the
    // reader must resolve it from the package root rather than from xl/.
    b.sheets.push_back({"成绩", "worksheet", "/xl/worksheets/sheet1.xml",
                        worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")});
    return b;
}

Book workbookElsewhere() {
    // The workbook in a folder of its own, a sheet reached through "..", a percent-escaped name.
    Book b;
    b.workbook = "book/main.xml";
    // The target climbs out of book/ to data/ and escapes the space as %20, while the part itself
    // is stored as data/sheet 1.xml. The reader must resolve .. and unescape the name to find it.
    b.sheets.push_back({"成绩", "worksheet", "../data/sheet%201.xml",
                        worksheetXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"),
                        "data/sheet 1.xml"});
    // The shared strings sit under book/, beside the workbook, and are reached by the relative
    // target sharedStrings.xml.
    b.sharedStrings = "<si><t>共享</t></si>";
    return b;
}

// The first worksheet in sheet order is 数据, after a chart sheet, a macro sheet and a dialog sheet.
// The macro and dialog parts hold worksheet XML with 99 in A1, so reading either of them shows up
// as a wrong value. 其他, after 数据, shares that XML and must not be read either.
Book otherSheetsFirst() {
    Book b;
    const std::string other = worksheetXml("<row r=\"1\"><c r=\"A1\"><v>99</v></c></row>");
    b.sheets.push_back({"图表", "chartsheet", "chartsheets/sheet1.xml",
                        "<chartsheet xmlns=\"" + std::string(kMain) + "\"><sheetPr/></chartsheet>"});
    b.sheets.push_back({"宏", "xlMacrosheet", "macrosheets/sheet1.xml", other});
    b.sheets.push_back({"对话", "dialogsheet", "dialogsheets/sheet1.xml", other});
    b.sheets.push_back(
        {"数据", "worksheet", "worksheets/sheet2.xml", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")});
    b.sheets.push_back({"其他", "worksheet", "worksheets/sheet3.xml", other});
    return b;
}

Book prefixesInScope() {
    // Prefixes declared where they are used, before or after the attribute that uses them, on an
    // ancestor, and xml: without a declaration; an extension namespace on a cell.
    Book b;
    // mc:Ignorable names y before any element declares it, and it uses the mc prefix before
    // xmlns:mc on the same element. y is declared on row 1 and used on a cell inside that row. Row
    // 2 and its cell have no prefix and take the main namespace as the default declared on row 2
    // itself.
    b.sheets.push_back({"成绩", "worksheet", "worksheets/sheet1.xml",
                        "<x:worksheet mc:Ignorable=\"y\" xmlns:x=\"" + std::string(kMain) +
                            "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                            "<x:sheetData><x:row r=\"1\" xmlns:y=\"urn:y\"><x:c r=\"A1\" y:note=\"1\"><x:v>1</x:v>"
                            "</x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\"> 甲 </x:t></x:is>"
                            "</x:c></x:row><row r=\"2\" xmlns=\"" +
                            kMain + "\"><c r=\"A2\"><v>2</v></c></row></x:sheetData></x:worksheet>"});
    return b;
}

// A number in the first column shown with leading zeros is read as that text; other columns and
// other formats stay numbers. For example, 10201001 under 000000000 becomes 010201001, 7 under the
// redefined 00000 becomes 00007, and 12.5 under A1's format stays the number 12.5.
Book zeroPadded() {
    // s indexes cellXfs from 0. A5's s=9 lies beyond the five formats and reads as a plain number,
    // as does A6, which has no s.
    Book b = book("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>10201001</v></c><c r=\"B1\" s=\"1\"><v>10201001</v></c>"
                  "<c r=\"C1\" s=\"2\"><v>10201001</v></c></row>"
                  "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>10201002</v></c></row>"
                  "<row r=\"3\"><c r=\"A3\" s=\"3\"><v>10201003</v></c></row>"
                  "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>12.5</v></c></row>"
                  "<row r=\"5\"><c r=\"A5\" s=\"9\"><v>10201005</v></c></row>"
                  "<row r=\"6\"><c r=\"A6\"><v>10201006</v></c></row>"
                  "<row r=\"7\"><c r=\"A7\" s=\"4\"><v>7</v></c></row>");
    // Cell formats: 0 General; 1 000000000; 2 0.00; 3 built-in 1 ("0"); 4 00000 under a redefined built-in
    // id. The cell style formats before them and the differential format in <dxfs> are no cell formats.
    b.styles = "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"000000000\"/>"
               "<numFmt numFmtId=\"165\" formatCode=\"0.00\"/><numFmt numFmtId=\"3\" formatCode=\"00000\"/></numFmts>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"165\"/></cellStyleXfs>"
               "<cellXfs count=\"5\"><xf numFmtId=\"0\" xfId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
               "<xf numFmtId=\"165\"/><xf numFmtId=\"1\"/><xf numFmtId=\"3\"/></cellXfs>"
               "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"165\" formatCode=\"0000\"/></dxf></dxfs>";
    return b;
}

// Each case gives a package and the exact cells expected, and every other position in the block
// they span must be empty. A row without r is the previous row plus one, starting at row 1, and a
// cell without r is the previous column plus one, starting at column 1. So after C5 comes D5,
// after row 5 comes row 6, and after E6 comes F6.
std::vector<CellCase> cellCases() {
    // Numbers: surrounding whitespace is trimmed, and a value that is no number becomes text.
    // SharedStrings: rich runs are joined, phonetic runs are dropped, the index is trimmed, and an
    // empty string makes no cell. InlineStrings: whitespace between elements is not taken, and
    // character references resolve. Formulas give only their cached <v>, and one without <v> makes
    // no cell. EmptyCells: cells and rows without a value leave the extent at row 1, column 8.
    return {
        {"PrefixesInScope", prefixesInScope(), {number(1, 1, 1), text(1, 2, " 甲 "), number(2, 1, 2)}},
        {"Numbers",
         book("<row r=\"1\"><c r=\"A1\"><v>85.5</v></c><c r=\"B1\" t=\"n\"><v>1E3</v></c><c r=\"C1\"><v> -0.25 "
              "</v></c><c r=\"D1\"><v>0.1</v></c><c r=\"E1\"><v>+2</v></c><c r=\"F1\"><v>123456789012345</v></c>"
              "<c r=\"G1\"><v>缺考</v></c></row>"),
         {number(1, 1, 85.5), number(1, 2, 1000), number(1, 3, -0.25), number(1, 4, 0.1), number(1, 5, 2),
          number(1, 6, 123456789012345.0), text(1, 7, "缺考")}},
        {"SharedStrings",
         book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\">"
              "<v>2</v></c><c r=\"D1\" t=\"s\"><v> 3 </v></c><c r=\"E1\" t=\"s\"><v>4</v></c></row>"
              "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>",
              "<si><t>考号</t></si><si><r><t>魏</t></r><r><rPr><b/></rPr><t>玉芬</t></r></si>"
              "<si><t>語</t><rPh sb=\"0\" eb=\"1\"><t>ご</t></rPh><phoneticPr fontId=\"0\"/></si>"
              "<si><t xml:space=\"preserve\"> 两 边 </t></si><si><t/></si>"),
         {text(1, 1, "考号"), text(1, 2, "魏玉芬"), text(1, 3, "語"), text(1, 4, " 两 边 "), text(2, 1, "魏玉芬")}},
        {"InlineStrings",
         book("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>010201001</t></is></c>"
              "<c r=\"B1\" t=\"inlineStr\"><is><r><t>魏</t></r><r><t xml:space=\"preserve\">玉 芬</t></r>"
              "<rPh sb=\"0\" eb=\"1\"><t>ウェイ</t></rPh></is></c>"
              "<c r=\"C1\" t=\"inlineStr\"><is>\n  <t>&#32771;&amp;&lt;</t>\n</is></c></row>"),
         {text(1, 1, "010201001"), text(1, 2, "魏玉 芬"), text(1, 3, "考&<")}},
        {"FormulasReadAsTheirCachedResults",
         book("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v>"
              "</c><c r=\"C1\" t=\"b\"><f>TRUE()</f><v>1</v></c><c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
              "<c r=\"E1\"><f>NOW()</f></c><c r=\"F1\" t=\"str\"><f>A1</f><v xml:space=\"preserve\"> 2 </v></c>"
              "</row>"),
         {number(1, 1, 2), text(1, 2, "ab"), boolean(1, 3, true), error(1, 4, 0x07, "#DIV/0!"), text(1, 6, " 2 ")}},
        {"BooleansAndErrors",
         book("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>0</v></c><c r=\"B1\" t=\"b\"><v>1</v></c></row><row r=\"2\">"
              "<c r=\"A2\" t=\"e\"><v>#NULL!</v></c><c r=\"B2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"C2\" t=\"e\">"
              "<v>#VALUE!</v></c><c r=\"D2\" t=\"e\"><v>#REF!</v></c><c r=\"E2\" t=\"e\"><v>#NAME?</v></c>"
              "<c r=\"F2\" t=\"e\"><v>#NUM!</v></c><c r=\"G2\" t=\"e\"><v>#N/A</v></c></row>"),
         {boolean(1, 1, false), boolean(1, 2, true), error(2, 1, 0x00, "#NULL!"), error(2, 2, 0x07, "#DIV/0!"),
          error(2, 3, 0x0F, "#VALUE!"), error(2, 4, 0x17, "#REF!"), error(2, 5, 0x1D, "#NAME?"),
          error(2, 6, 0x24, "#NUM!"), error(2, 7, 0x2A, "#N/A")}},
        {"EmptyCellsMakeNoCells",
         book("<row r=\"1\"><c r=\"A1\"/><c r=\"B1\" s=\"1\"/><c r=\"C1\" t=\"s\"/><c r=\"D1\" t=\"inlineStr\">"
              "<is><t></t></is></c><c r=\"E1\" t=\"str\"><v></v></c><c r=\"F1\"><v></v></c><c r=\"G1\" t=\"b\"/>"
              "<c r=\"H1\"><v>7</v></c></row><row r=\"2\"/><row r=\"3\"><c r=\"A3\"/></row>"),
         {number(1, 8, 7)}},
        {"IsoDatesKeptAsText",
         book("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-06-01T08:30:00</v></c></row>"),
         {text(1, 1, "2024-06-01T08:30:00")}},
        {"RowsAndCellsWithoutReferences",
         book("<row><c><v>1</v></c><c><v>2</v></c></row>"
              "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c><v>4</v></c></row>"
              "<row><c><v>5</v></c><c r=\"E6\"><v>6</v></c><c><v>7</v></c></row>"),
         {number(1, 1, 1), number(1, 2, 2), number(5, 3, 3), number(5, 4, 4), number(6, 1, 5), number(6, 5, 6),
          number(6, 6, 7)}},
        {"ValuesOnlyDirectlyInTheCell",
         book("<row r=\"1\"><c r=\"A1\"><v>1</v><extLst><ext><v>9</v></ext></extLst></c></row>"),
         {number(1, 1, 1)}},
        {"StrictConformance", strictBook(), {text(1, 1, "严格"), number(1, 2, 2.5)}, "Strict"},
        {"AbsoluteTargets", absoluteTargets(), {number(1, 1, 1)}},
        {"WorkbookInAnotherFolder", workbookElsewhere(), {number(1, 1, 3), text(1, 2, "共享")}},
        {"FirstWorksheetAfterChartMacroAndDialogSheets", otherSheetsFirst(), {number(1, 1, 2)}, "数据"},
        {"ZeroPaddedExamNumbersInTheFirstColumn",
         zeroPadded(),
         {text(1, 1, "010201001"), number(1, 2, 10201001), number(1, 3, 10201001), number(2, 1, 10201002),
          number(3, 1, 10201003), number(4, 1, 12.5), number(5, 1, 10201005), number(6, 1, 10201006),
          text(7, 1, "00007")}},
    };
}

class XlsxCells : public ::testing::TestWithParam<CellCase> {};

// Each case is read twice, from a deflated archive and from a stored one, so both inflation paths
// must give the same cells and the same sheet name.
TEST_P(XlsxCells, AreReadAsWritten) {
    const CellCase& c = GetParam();
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        detail::CellStore store = readXlsx(c.book.bytes(stored));
        expectCells(store, c.cells);
        EXPECT_EQ(store.name(), c.sheetName);
    }
}

// Cases are named by their `name` field, which must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(Packages, XlsxCells, ::testing::ValuesIn(cellCases()),
                         [](const ::testing::TestParamInfo<CellCase>& instance) { return instance.param.name; });

// A number cell holds the double nearest to its decimal text, to the last bit and the sign of a zero,
// whether the reader takes the short way for plain decimals or not: the borders of that way (2^53,
// 22 digits after the point), rounding cases and the forms it leaves to the general parser. strtod in
// the C locale, which rounds correctly, tells the expected double.
TEST(XlsxReader, NumbersAreTheNearestDoubleOfTheirText) {
    // Covers negative zeros, a leading plus sign and leading zeros, values that round, 2^53 - 1,
    // 2^53, 2^53 + 1 and 2^54 + 1, 16 and 17 fraction digits, 22 and 23 digits after the point, a
    // 40-digit integer, exponents, a missing integer or fraction part, and surrounding whitespace.
    const std::vector<std::string> texts{"0",
                                         "-0",
                                         "-0.0",
                                         "+2",
                                         "007",
                                         "85.5",
                                         "149.5",
                                         "12.50",
                                         "0.1",
                                         "0.3",
                                         "4.35",
                                         "1.005",
                                         "2.675",
                                         "-150",
                                         "123456789012345",
                                         "9007199254740991",
                                         "9007199254740992",
                                         "9007199254740993",
                                         "18014398509481985",
                                         "0.1234567890123456",
                                         "0.12345678901234567",
                                         "0.0000000000000000000001",
                                         "0.00000000000000000000001",
                                         "1.0000000000000000000001",
                                         "1797693134862315708145274237317043567981",
                                         "1e3",
                                         "1E-2",
                                         "1.5e2",
                                         ".5",
                                         "1.",
                                         " 42.25 ",
                                         "\t-7.125\n"};
    std::string sheetData;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string row = std::to_string(i + 1);
        // Row i + 1 holds texts[i] in column A, so the loop below finds each text again by its
        // index.
        sheetData += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + texts[i] + "</v></c></row>";
    }
    detail::CellStore store = readXlsx(book(sheetData).bytes());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const ReadCell read = store.cell(static_cast<int>(i) + 1, 1);
        ASSERT_EQ(kindName(read.kind), kindName(ReadKind::Number));
        // strtod follows the current locale, which is the C locale unless the program changes it;
        // its correctly rounded result is the reference double.
        const double wanted = std::strtod(texts[i].c_str(), nullptr);
        // Bits are compared with memcmp because EXPECT_EQ treats -0.0 and 0.0 as equal; hexfloat
        // prints both values exactly when they differ.
        EXPECT_EQ(std::memcmp(&read.number, &wanted, sizeof wanted), 0)
            << std::hexfloat << read.number << " instead of " << wanted;
    }
}

// A sheet part of several megabytes reaches the parser in more pieces than the inflating thread holds
// at once: every cell is read in place, stored or deflated, whatever piece its bytes fall in.
TEST(XlsxReader, LargeSheetIsReadWhole) {
    // 40000 rows of three cells each push the sheet data past the 4 MiB asserted below.
    constexpr int kRows = 40000;
    std::string sheetData;
    for (int row = 1; row <= kRows; ++row) {
        const std::string r = std::to_string(row);
        // Each row mixes an inline string unique to the row, a number such as 41.5 for row 342
        // (342 % 301 = 41), and a shared string chosen by row % 3.
        sheetData += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>考号" + r +
                     "</t></is></c><c r=\"B" + r + "\"><v>" + std::to_string(row % 301) + ".5</v></c><c r=\"C" + r +
                     "\" t=\"s\"><v>" + std::to_string(row % 3) + "</v></c></row>";
    }
    // Guards the test's premise: a smaller sheet might reach the parser in a single piece and test
    // nothing about piece boundaries.
    ASSERT_GT(sheetData.size(), std::size_t{4} << 20);
    const Book b = book(sheetData, "<si><t>甲</t></si><si><t>乙</t></si><si><t>丙</t></si>");
    const std::string shared[] = {"甲", "乙", "丙"};
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        detail::CellStore store = readXlsx(b.bytes(stored));
        ASSERT_EQ(store.lastRow(), kRows);
        ASSERT_EQ(store.lastColumn(), 3);
        for (int row = 1; row <= kRows; ++row) {
            ASSERT_EQ(store.cell(row, 1).text, "考号" + std::to_string(row)) << "row " << row;
            // n + 0.5 for a small n is exact in binary, so plain equality is right here.
            ASSERT_EQ(store.cell(row, 2).number, row % 301 + 0.5) << "row " << row;
            ASSERT_EQ(store.cell(row, 3).text, shared[row % 3]) << "row " << row;
        }
    }
}

// <dimension> before the cells only reserves room for them: whatever range it claims (exactly the
// cells, fewer, a whole sheet, a range that is reversed or no range at all), the same cells are read.
TEST(XlsxReader, TheDimensionChangesNoCell) {
    // C1 refers to the shared string 语文, so the cells mix inline strings, a shared string and
    // numbers, and B1, B3, A3, C2 are empty.
    const std::string sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>考号</t></is></c>"
                                  "<c r=\"C1\" t=\"s\"><v>0</v></c></row>"
                                  "<row r=\"2\"><c r=\"A2\"><v>85.5</v></c><c r=\"B2\"><v>90</v></c></row>"
                                  "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>丙</t></is></c></row>";
    const std::vector<Cell> cells{text(1, 1, "考号"), text(1, 3, "语文"), number(2, 1, 85.5), number(2, 2, 90),
                                  text(3, 3, "丙")};
    // The ranges match the cells, undercount them, cover the whole sheet, are reversed, lowercase
    // or padded, start at row 0, are half or wholly empty, name only rows, have three corners, or
    // hold a row number beyond any 64-bit integer. None of them may cause a refusal or change a
    // cell; nullptr leaves <dimension> out.
    const char* const dimensions[] = {
        nullptr,
        "A1:C3",
        "A1",
        "B2",
        "A1:XFD1048576",
        "A1:C1048576",
        "C3:A1",
        "a1:c3",
        " A1:C3 ",
        "A0:C3",
        "A1:",
        ":",
        "",
        "1:3",
        "A1:C3:D4",
        "A1:C99999999999999999999",
    };
    for (const char* dimension : dimensions) {
        SCOPED_TRACE(dimension != nullptr ? dimension : "(none)");
        const std::string element =
            dimension != nullptr ? "<dimension ref=\"" + std::string(dimension) + "\"/>" : std::string();
        // A new book is built for each dimension, written directly so that the chosen <dimension>
        // replaces worksheetXml's fixed A1.
        Book b;
        b.sheets.push_back({"成绩", "worksheet", "worksheets/sheet1.xml",
                            "<worksheet xmlns=\"" + std::string(kMain) + "\">" + element + "<sheetData>" + sheetData +
                                "</sheetData></worksheet>"});
        b.sharedStrings = "<si><t>语文</t></si>";
        for (bool stored : {false, true}) {
            SCOPED_TRACE(stored ? "stored" : "deflated");
            expectCells(readXlsx(b.bytes(stored)), cells);
        }
    }
}

// A real package and a bare 22-byte end record both count as zip; two bytes, no bytes, eight bytes
// of another kind and comma-separated text do not.
TEST(XlsxReader, ZipSignature) {
    EXPECT_TRUE(xlsx::hasZipSignature(book("").bytes()));
    EXPECT_TRUE(xlsx::hasZipSignature(std::string("PK\x05\x06", 4) + std::string(18, '\0')));
    EXPECT_FALSE(xlsx::hasZipSignature("PK"));
    EXPECT_FALSE(xlsx::hasZipSignature(""));
    EXPECT_FALSE(xlsx::hasZipSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    EXPECT_FALSE(xlsx::hasZipSignature("考号,姓名\n"));
}

// --- Refusals -----------------------------------------------------------------------------------

const std::string kName = "/scores/年级成绩.xlsx";

// One input that must be refused: the package bytes, the whole expected message text, and the
// limits to read with.
struct RefusalCase {
    const char* name;
    std::string bytes;
    std::string message;
    xlsx::Limits limits = xlsx::Limits();
};

// As with CellCase, printing only the name keeps large byte strings out of gtest's output.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

// Expected texts come from the messages functions called with kName, so each case pins which
// message and which detail constant is given, not their wording.
std::string corrupt(const char* detail) {
    return messages::workbookCorrupt(kName, detail);
}
std::string tooLarge(const char* detail) {
    return messages::workbookTooLarge(kName, detail);
}
// Limits with every field set, for cases that need a part size, row or column small enough to
// reach.
xlsx::Limits smallLimits(std::uint64_t partBytes, std::uint32_t rows, std::uint32_t columns) {
    xlsx::Limits limits;
    limits.partBytes = partBytes;
    limits.rows = rows;
    limits.columns = columns;
    return limits;
}

// Returns a copy of `parts` with `name` set to `content`, or with `name` removed when content is
// nullopt; removing a name that is absent leaves the copy as it was.
Parts withPart(Parts parts, const std::string& name, const std::optional<std::string>& content) {
    if (content) {
        parts[name] = *content;
    } else {
        parts.erase(name);
    }
    return parts;
}

// The stored package with one byte of a cell's value changed after its checksum was taken.
std::string withChangedByte() {
    // Stored, so the digits 12345 appear as they are in the archive bytes.
    std::string bytes = book("<row r=\"1\"><c r=\"A1\"><v>12345</v></c></row>").bytes(true);
    std::size_t at = bytes.find("12345");
    // The value must occur exactly once; otherwise the change could land in a header or in another
    // part.
    if (at == std::string::npos || bytes.find("12345", at + 1) != std::string::npos) {
        ADD_FAILURE() << "the value is not in the archive once";
        return bytes;
    }
    bytes[at + 3] = '5'; // still well-formed: 12355
    return bytes;
}

// A book whose only sheet has the relationship type `kind`, placed in a chart sheet part, so the
// package holds no worksheet.
Book sheetOfKind(const std::string& kind) {
    Book b;
    b.sheets.push_back({"图表", kind, "chartsheets/sheet1.xml", "<chartsheet xmlns=\"" + std::string(kMain) + "\"/>"});
    return b;
}

// Cases are grouped by the reason for the refusal. Each case uses the default limits unless it
// sets smaller ones, and each expected text names kName.
std::vector<RefusalCase> refusalCases() {
    const std::string cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // The parts of a book with one numeric cell, copied and changed through withPart for the cases
    // that remove or replace a single part.
    const Parts normal = book(cell).parts();
    // 200000 spaces, twice the 100000-byte part limit that the size cases use.
    const std::string padding(200000, ' ');
    Book withoutSheets;
    Book unknownRelationship = book(cell);
    // Padding inside one shared string makes the shared strings part too large while the sheet
    // stays small; bigStyles does the same for the styles part.
    Book bigStrings = book(cell, "<si><t>" + padding + "</t></si>");
    Book bigStyles = book(cell);
    bigStyles.styles = "<numFmts>" + padding + "</numFmts>";
    // This workbook is caught by its .bin part name, while xlsbContentType keeps the .xml name but
    // declares a binary workbook's content type.
    Book xlsb = book(cell);
    xlsb.workbook = "xl/workbook.bin";
    Book xlsbContentType = book(cell);
    xlsbContentType.workbookContentType = "application/vnd.ms-excel.sheet.binary.macroEnabled.main";
    // Rows and cells without r, so their positions come only from counting: four of either reach
    // index 4, one past a limit of 3.
    const std::string rows = "<row><c><v>1</v></c></row>";
    const std::string cells = "<c><v>1</v></c>";

    // The deflated bytes of a one-sheet book whose sheet holds `sheetData`.
    auto sheet = [](const std::string& sheetData) { return book(sheetData).bytes(); };
    // A book whose cell reads a shared string, so the shared strings part is needed, with `part`
    // replaced or removed; this damages each part that gets read.
    auto broken = [](const std::string& part, const std::optional<std::string>& content) {
        return zipArchive(withPart(
            book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>a</t></si>").parts(), part, content));
    };
    // A package whose office document is a word-processing document: it has an officeDocument
    // relationship but no workbook.
    Parts word{{"_rels/.rels", "<Relationships xmlns=\"" + std::string(kPackageRelationships) +
                                   "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                                   "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
               {"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                     "main\"><w:body/></w:document>"}};

    // Not a workbook: a zip without package relationships, an archive holding only an end record,
    // a package relationship of another type, a missing office document, and a document of another
    // kind. Missing parts are the ones reached through relationships, including a sheet whose r:id
    // names no relationship. A shared-string index that is beyond the table, has no table, or is
    // not a number is a string-index fault, while a referenced shared strings part that is absent
    // is a missing part.
    return {
        // Zips that hold no workbook, or another kind of document.
        {"ZipWithoutAPackage", zipArchive({{"成绩.txt", "考号,姓名"}}), messages::workbookNotExcel97(kName)},
        {"EmptyZip", std::string("PK\x05\x06", 4) + std::string(18, '\0'), messages::workbookNotExcel97(kName)},
        {"NoOfficeDocumentRelationship",
         zipArchive(withPart(normal, "_rels/.rels",
                             "<Relationships xmlns=\"" + std::string(kPackageRelationships) +
                                 "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                                 "/extended-properties\" Target=\"xl/workbook.xml\"/></Relationships>")),
         messages::workbookNotExcel97(kName)},
        {"OfficeDocumentPartMissing", zipArchive(withPart(normal, "xl/workbook.xml", std::nullopt)),
         messages::workbookNotExcel97(kName)},
        {"WordDocument", zipArchive(word), messages::workbookNotExcel97(kName)},
        {"Xlsb", xlsb.bytes(), messages::workbookIsXlsb(kName)},
        {"XlsbContentType", xlsbContentType.bytes(), messages::workbookIsXlsb(kName)},
        {"Ods",
         zipArchive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                     {"content.xml", "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:"
                                     "xmlns:office:1.0\"/>"}},
                    true),
         messages::workbookIsOds(kName)},
        {"NoSheets", withoutSheets.bytes(), messages::workbookWithoutWorksheet(kName)},
        {"OnlyAChartSheet", sheetOfKind("chartsheet").bytes(), messages::workbookWithoutWorksheet(kName)},
        {"OnlyAMacroSheet", sheetOfKind("xlMacrosheet").bytes(), messages::workbookWithoutWorksheet(kName)},

        // Damaged zips.
        {"TruncatedZip", book(cell).bytes().substr(0, book(cell).bytes().size() / 2), corrupt(messages::kZipBroken)},
        {"NoZipBehindTheSignature", std::string("PK\x03\x04", 4) + std::string(300, 'x'),
         corrupt(messages::kZipBroken)},
        {"ChangedByte", withChangedByte(), corrupt(messages::kZipChecksum)},
        {"UnknownCompressionMethod", withEntryField(book(cell).bytes(), "xl/worksheets/sheet1.xml", Field::Method, 77),
         corrupt(messages::kZipBroken)},

        // Parts missing.
        {"SheetPartMissing", zipArchive(withPart(normal, "xl/worksheets/sheet1.xml", std::nullopt)),
         corrupt(messages::kXlsxPartMissing)},
        {"WorkbookRelationshipsMissing", zipArchive(withPart(normal, "xl/_rels/workbook.xml.rels", std::nullopt)),
         corrupt(messages::kXlsxPartMissing)},
        {"SharedStringsPartMissing", broken("xl/sharedStrings.xml", std::nullopt), corrupt(messages::kXlsxPartMissing)},
        {"SheetRelationshipUnknown",
         zipArchive(withPart(normal, "xl/workbook.xml",
                             "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + kRelationships +
                                 "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId9\"/></sheets></workbook>")),
         corrupt(messages::kXlsxPartMissing)},

        // Malformed XML, in each part that is read.
        {"SheetTagsMismatched", sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), corrupt(messages::kXlsxXmlBroken)},
        {"SheetPrefixUnbound", sheet("<x:row r=\"1\"/>"), corrupt(messages::kXlsxXmlBroken)},
        {"SheetPrefixOutOfScope", sheet("<row r=\"1\" xmlns:y=\"urn:y\"/><y:row r=\"2\"/>"),
         corrupt(messages::kXlsxXmlBroken)},
        {"SheetAttributePrefixUnbound", sheet("<row r=\"1\"><c r=\"A1\" y:note=\"1\"><v>1</v></c></row>"),
         corrupt(messages::kXlsxXmlBroken)},
        {"SheetPrefixUndeclared", sheet("<row r=\"1\" xmlns:y=\"\"><y:c r=\"A1\"><v>1</v></y:c></row>"),
         corrupt(messages::kXlsxXmlBroken)},
        {"SheetNotXml", zipArchive(withPart(normal, "xl/worksheets/sheet1.xml", std::string("\x01\x02\xFF\xFE", 4))),
         corrupt(messages::kXlsxXmlBroken)},
        {"SheetEndsEarly", zipArchive(withPart(normal, "xl/worksheets/sheet1.xml", worksheetXml(cell).substr(0, 150))),
         corrupt(messages::kXlsxXmlBroken)},
        {"EntityExpansion",
         zipArchive(withPart(normal, "xl/worksheets/sheet1.xml",
                             "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                             "]><worksheet xmlns=\"" +
                                 std::string(kMain) + "\"><sheetData><row><c t=\"str\"><v>&b;</v></c></row>" +
                                 "</sheetData></worksheet>")),
         corrupt(messages::kXlsxXmlBroken)},
        {"SharedStringsBroken", broken("xl/sharedStrings.xml", "<sst><si><t>a</si></sst>"),
         corrupt(messages::kXlsxXmlBroken)},
        {"WorkbookBroken", broken("xl/workbook.xml", "<workbook><sheets>"), corrupt(messages::kXlsxXmlBroken)},
        {"PackageRelationshipsBroken", broken("_rels/.rels", "<Relationships"), corrupt(messages::kXlsxXmlBroken)},

        // Shared strings that are not there.
        {"SharedStringIndexBeyondTheTable",
         book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c></row>", "<si><t>a</t></si><si><t>b</t></si>").bytes(),
         corrupt(messages::kWorkbookStringIndex)},
        {"SharedStringWithoutTable", sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
         corrupt(messages::kWorkbookStringIndex)},
        {"SharedStringIndexNotANumber",
         book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>x</v></c></row>", "<si><t>a</t></si>").bytes(),
         corrupt(messages::kWorkbookStringIndex)},

        // Cell and row references.
        {"ReferenceWithoutRow", sheet("<row r=\"1\"><c r=\"A\"><v>1</v></c></row>"),
         corrupt(messages::kXlsxCellReference)},
        {"ReferenceWithoutColumn", sheet("<row r=\"1\"><c r=\"1\"><v>1</v></c></row>"),
         corrupt(messages::kXlsxCellReference)},
        {"ReferenceToRowZero", sheet("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>"),
         corrupt(messages::kXlsxCellReference)},
        {"ReferenceWithTrailingLetters", sheet("<row r=\"1\"><c r=\"A1B\"><v>1</v></c></row>"),
         corrupt(messages::kXlsxCellReference)},
        {"AbsoluteReference", sheet("<row r=\"1\"><c r=\"$A$1\"><v>1</v></c></row>"),
         corrupt(messages::kXlsxCellReference)},
        {"RowZero", sheet("<row r=\"0\"><c><v>1</v></c></row>"), corrupt(messages::kXlsxCellReference)},
        {"RowNotANumber", sheet("<row r=\"x\"><c><v>1</v></c></row>"), corrupt(messages::kXlsxCellReference)},

        // Limits.
        {"RowBeyondTheLimit", sheet("<row r=\"4\"><c><v>1</v></c></row>"), tooLarge(messages::kSheetTooManyRows),
         smallLimits(1 << 20, 3, 3)},
        {"RowsWithoutReferenceBeyondTheLimit", sheet(rows + rows + rows + rows), tooLarge(messages::kSheetTooManyRows),
         smallLimits(1 << 20, 3, 3)},
        {"CellReferenceBeyondTheRowLimit", sheet("<row r=\"3\"><c r=\"A4\"><v>1</v></c></row>"),
         tooLarge(messages::kSheetTooManyRows), smallLimits(1 << 20, 3, 3)},
        {"ColumnBeyondTheLimit", sheet("<row r=\"1\"><c r=\"D1\"><v>1</v></c></row>"),
         tooLarge(messages::kSheetTooManyColumns), smallLimits(1 << 20, 3, 3)},
        {"CellsWithoutReferenceBeyondTheLimit", sheet("<row>" + cells + cells + cells + cells + "</row>"),
         tooLarge(messages::kSheetTooManyColumns), smallLimits(1 << 20, 3, 3)},
        {"RowBeyondExcel", sheet("<row r=\"1048577\"><c><v>1</v></c></row>"), tooLarge(messages::kSheetTooManyRows)},
        {"ColumnBeyondExcel", sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
         tooLarge(messages::kSheetTooManyColumns)},
        {"HugeRowNumber", sheet("<row r=\"99999999999999999999999\"/>"), tooLarge(messages::kSheetTooManyRows)},
        {"HugeColumn", sheet("<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZZ1\"><v>1</v></c></row>"),
         tooLarge(messages::kSheetTooManyColumns)},
        {"SheetPartTooLarge", sheet(cell + padding), tooLarge(messages::kSheetPartTooLarge),
         smallLimits(100000, 10, 10)},
        {"SharedStringsTooLarge", bigStrings.bytes(), tooLarge(messages::kSheetPartTooLarge),
         smallLimits(100000, 10, 10)},
        {"StylesTooLarge", bigStyles.bytes(), tooLarge(messages::kSheetPartTooLarge), smallLimits(100000, 10, 10)},
    };
}

class XlsxRefused : public ::testing::TestWithParam<RefusalCase> {};

// The read must throw common::Refusal with exactly the expected text. Returning normally fails the
// test, and any other exception escapes to gtest as an error.
TEST_P(XlsxRefused, WithTheReasonNamingTheFile) {
    const RefusalCase& c = GetParam();
    detail::CellStore store;
    try {
        xlsx::readWorkbook(c.bytes, kName, store, c.limits);
        FAIL() << "no refusal";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, XlsxRefused, ::testing::ValuesIn(refusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& instance) { return instance.param.name; });

// Limits are inclusive: a part exactly partBytes long and a cell at row 3, column 3 under limits
// of 3 are both read, while a limit one byte smaller refuses.
TEST(XlsxRefused, LimitsExactlyReachedAreAccepted) {
    // The sheet, padded to be the largest part, is exactly as large as allowed.
    const std::string sheetData = "<row r=\"3\"><c r=\"C3\"><v>1</v></c></row>" + std::string(3000, ' ');
    // The sheet part is exactly this worksheetXml text, so its length is the inflated size counted
    // against partBytes.
    const std::uint64_t size = worksheetXml(sheetData).size();
    detail::CellStore store = readXlsx(book(sheetData).bytes(), smallLimits(size, 3, 3));
    expectCells(store, {number(3, 3, 1)});
    detail::CellStore beyond;
    EXPECT_THROW(xlsx::readWorkbook(book(sheetData).bytes(), kName, beyond, smallLimits(size - 1, 3, 3)),
                 common::Refusal);
}

// A bomb declares a small size and inflates far beyond it. The reader must count what it inflates
// and stop at the limit. The part's checksum is wrong too, and libzip tells so only at the part's
// end: a refusal for the size rather than for the checksum shows that the reader stopped on the way.
TEST(XlsxRefused, BombIsStoppedAtTheLimitBeforeItsEnd) {
    const std::string cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // The bomb is tried both in the sheet and in the shared strings part, so the limit is checked
    // for each part that is inflated.
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
        SCOPED_TRACE(part);
        Book b = book(cell, "<si><t>a</t></si>");
        Parts parts = b.parts();
        std::string& content = parts[part];
        // 16 MiB of spaces before the last closing tag keep the XML well-formed and deflate to
        // very little, as the assert below checks.
        content.insert(content.rfind("</"), std::string(std::size_t{16} << 20, ' '));
        // A declared size of 1000 that does not match the inflated data, plus a wrong checksum
        // that shows whether the part was inflated to its end.
        std::string bytes = withEntryField(withEntryField(zipArchive(parts), part, Field::Size, 1000), part,
                                           Field::Checksum, 0x12345678);
        ASSERT_LT(bytes.size(), std::size_t{1} << 20) << "deflated to a small archive";

        // Under the default limit of 1 GiB the whole 16 MiB is inflated, so the checksum refusal
        // comes first.
        detail::CellStore whole;
        try {
            xlsx::readWorkbook(bytes, kName, whole);
            FAIL() << "read whole";
        } catch (const common::Refusal& refusal) {
            EXPECT_EQ(refusal.what(), corrupt(messages::kZipChecksum)) << "inflated to its end";
        }
        detail::CellStore limited;
        try {
            // Under a 1 MiB limit the read must stop partway and refuse for size before libzip
            // checks the checksum.
            xlsx::readWorkbook(bytes, kName, limited, smallLimits(std::uint64_t{1} << 20, 10, 10));
            FAIL() << "no refusal";
        } catch (const common::Refusal& refusal) {
            EXPECT_EQ(refusal.what(), tooLarge(messages::kSheetPartTooLarge));
        }
    }
}

// Every prefix of a real workbook must be refused with common::Refusal; reading it, or failing
// with another exception, fails the test.
TEST(XlsxRefused, EveryTruncationOfARealWorkbookIsRefused) {
    std::string normal = readFile(fixture("workbooks/openpyxl-normal.xlsx"));
    ASSERT_FALSE(normal.empty());
    // Starts with the empty input and cuts at every 97th byte, so cuts fall in many places in
    // headers and data while the number of reads stays small.
    for (std::size_t length = 0; length < normal.size(); length += 97) {
        SCOPED_TRACE(length);
        detail::CellStore store;
        EXPECT_THROW(xlsx::readWorkbook(normal.substr(0, length), "x.xlsx", store), common::Refusal);
    }
}

} // namespace
} // namespace spreadsheet
