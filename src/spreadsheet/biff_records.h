#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spreadsheet {
class CodePageDecoder;
}

// The BIFF records of an Excel 97-2003 workbook stream, shared by the reader and the writer: record
// numbers, the little-endian field access, one builder per record the writer emits and one decoder
// per record the reader reads. Each record's data layout is stated once, as an offset table above
// its builder and decoder: a builder appends the whole record (header and data) to a RecordStream,
// a decoder takes the data of one record as a RecordCursor gives it.
namespace spreadsheet::biff {

namespace record {
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kCalcCount = 0x000C;
inline constexpr std::uint16_t kCalcMode = 0x000D;
inline constexpr std::uint16_t kPrecision = 0x000E;
inline constexpr std::uint16_t kRefMode = 0x000F;
inline constexpr std::uint16_t kDelta = 0x0010;
inline constexpr std::uint16_t kIteration = 0x0011;
inline constexpr std::uint16_t kProtect = 0x0012;
inline constexpr std::uint16_t kPassword = 0x0013;
inline constexpr std::uint16_t kHeader = 0x0014;
inline constexpr std::uint16_t kFooter = 0x0015;
inline constexpr std::uint16_t kExternSheet = 0x0017;
inline constexpr std::uint16_t kName = 0x0018;
inline constexpr std::uint16_t kWindowProtect = 0x0019;
inline constexpr std::uint16_t kSelection = 0x001D;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kLeftMargin = 0x0026;
inline constexpr std::uint16_t kRightMargin = 0x0027;
inline constexpr std::uint16_t kTopMargin = 0x0028;
inline constexpr std::uint16_t kBottomMargin = 0x0029;
inline constexpr std::uint16_t kPrintHeaders = 0x002A;
inline constexpr std::uint16_t kPrintGridlines = 0x002B;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kFont = 0x0031;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kBackup = 0x0040;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kDefColWidth = 0x0055;
inline constexpr std::uint16_t kSaveRecalc = 0x005F;
inline constexpr std::uint16_t kColInfo = 0x007D;
inline constexpr std::uint16_t kGuts = 0x0080;
inline constexpr std::uint16_t kWsBool = 0x0081;
inline constexpr std::uint16_t kGridSet = 0x0082;
inline constexpr std::uint16_t kHCenter = 0x0083;
inline constexpr std::uint16_t kVCenter = 0x0084;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kCountry = 0x008C;
inline constexpr std::uint16_t kHideObj = 0x008D;
inline constexpr std::uint16_t kSetup = 0x00A1;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kBookBool = 0x00DA;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kMergedCells = 0x00E5;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kExtSst = 0x00FF;
inline constexpr std::uint16_t kSupBook = 0x01AE;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kDefaultRowHeight = 0x0225;
inline constexpr std::uint16_t kWindow2 = 0x023E;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kStyle = 0x0293;
inline constexpr std::uint16_t kFormat = 0x041E;
// The BOF record of each BIFF version: BIFF2, BIFF3, BIFF4 and BIFF5/7/8.
inline constexpr std::uint16_t kBofBiff2 = 0x0009;
inline constexpr std::uint16_t kBofBiff3 = 0x0209;
inline constexpr std::uint16_t kBofBiff4 = 0x0409;
inline constexpr std::uint16_t kBof = 0x0809;
} // namespace record

// The most data one record may carry; longer data goes on in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;
// MERGEDCELLS holds at most this many ranges (2 + 1026 * 8 bytes stay within kMaxRecordData).
inline constexpr std::size_t kMaxMergesPerRecord = 1026;

// A value that its field of the format cannot hold: a string of more than 65,535 characters, a
// record longer than kMaxRecordData, a stream position beyond 4 GiB, an XF index beyond a 12-bit
// field. Stored anyway, the value would wrap and the file would not open; the builders throw this
// instead, and saveWorkbook reports it as a limit of the format.
class FieldOverflow : public std::overflow_error {
public:
    FieldOverflow() : std::overflow_error("a value does not fit its field of the BIFF8 format") {}
};

// `value` as the type of its record field, at most `max` (for fields narrower than their type).
// Throws FieldOverflow when the field cannot hold it; inline and branch-predicted, so cheap enough
// for the cell records.
template <typename Field, typename Value>
constexpr Field narrowField(Value value, Field max = std::numeric_limits<Field>::max()) {
    if (!std::in_range<Field>(value) || static_cast<Field>(value) > max) [[unlikely]] {
        throw FieldOverflow();
    }
    return static_cast<Field>(value);
}

// A workbook stream that cannot be what its records say: a record shorter than its fields, a
// string running past its record, a record beyond the end of the stream. `reason` is the user's
// words for it (messages::kWorkbookRecordTooShort, ...); the reader names the file with them.
class DamagedStream : public std::runtime_error {
public:
    explicit DamagedStream(const char* reason) : std::runtime_error(reason), m_reason(reason) {}
    const char* reason() const { return m_reason; }

private:
    const char* m_reason;
};

// Throws DamagedStream for data shorter than the fields of its record
// (messages::kWorkbookRecordTooShort).
[[noreturn]] void throwRecordTooShort();

// BOF substream types.
inline constexpr std::uint16_t kBofWorkbookGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;
// BIFF versions in the BOF record.
inline constexpr std::uint16_t kVersionBiff8 = 0x0600;
inline constexpr std::uint16_t kVersionBiff5 = 0x0500;

// Field access on record data; the caller has checked the length.
inline std::uint16_t u16At(std::string_view data, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                      (static_cast<unsigned char>(data[at + 1]) << 8));
}
inline std::uint32_t u32At(std::string_view data, std::size_t at) {
    return static_cast<std::uint32_t>(u16At(data, at)) | (static_cast<std::uint32_t>(u16At(data, at + 2)) << 16);
}
inline double f64At(std::string_view data, std::size_t at) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(u32At(data, at)) |
                                 (static_cast<std::uint64_t>(u32At(data, at + 4)) << 32));
}
// The value of an RK number: a 30-bit integer or the upper 30 bits of a double, optionally / 100.
inline double rkValue(std::uint32_t rk) {
    double value = 0;
    if (rk & 2) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    }
    return (rk & 1) ? value / 100 : value;
}
// The RK encoding of a value when one represents it exactly.
bool toRk(double value, std::uint32_t& rk);

// Every record is 0 id (2), 2 length of the data (2), 4 the data (at most kMaxRecordData bytes).

// A workbook stream being assembled: records are opened, filled and closed; the length field is
// set when a record is closed, and a record longer than kMaxRecordData throws FieldOverflow then.
class RecordStream {
public:
    RecordStream() = default;
    // A stream moved from is empty.
    RecordStream(RecordStream&& other) noexcept { *this = std::move(other); }
    RecordStream& operator=(RecordStream&& other) noexcept {
        m_bytes = std::move(other.m_bytes);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_size = std::exchange(other.m_size, 0);
        m_recordStart = std::exchange(other.m_recordStart, 0);
        m_dataStart = std::exchange(other.m_dataStart, 0);
        m_open = std::exchange(other.m_open, false);
        return *this;
    }

    void begin(std::uint16_t id);
    void end();
    // Data bytes still free in the open record.
    std::size_t remaining() const { return kMaxRecordData - (m_size - m_dataStart); }

    // The fields are written straight into the buffer: a workbook has millions of them.
    void u8(unsigned value) {
        room(1)[0] = static_cast<char>(value & 0xFF);
        m_size += 1;
    }
    void u16(unsigned value) {
        char* at = room(2);
        at[0] = static_cast<char>(value & 0xFF);
        at[1] = static_cast<char>((value >> 8) & 0xFF);
        m_size += 2;
    }
    void u32(std::uint32_t value) {
        char* at = room(4);
        for (int i = 0; i < 4; ++i) {
            at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        m_size += 4;
    }
    void f64(double value);
    void bytes(std::string_view data);
    // Patches a 32-bit field written earlier at stream position `at`.
    void patchU32(std::size_t at, std::uint32_t value);

    std::size_t size() const { return m_size; }
    std::size_t recordStart() const { return m_recordStart; }
    // The bytes written, valid until the next write.
    std::string_view data() const { return std::string_view(m_bytes.get(), m_size); }
    void reserve(std::size_t bytes);
    // Empties the stream, keeping its memory for the next records.
    void clear() {
        m_size = 0;
        m_recordStart = 0;
        m_dataStart = 0;
        m_open = false;
    }

private:
    // Where `count` more bytes go.
    char* room(std::size_t count) {
        if (m_capacity - m_size < count) [[unlikely]] {
            reserve(std::max(m_capacity * 2, m_size + count + 256));
        }
        return m_bytes.get() + m_size;
    }

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_recordStart = 0;
    std::size_t m_dataStart = 0;
    bool m_open = false;
};

// One record of a stream being read.
struct Record {
    std::uint16_t id = 0;
    std::string_view data;
};

// Walks the records of a workbook stream. A header or a length that reaches beyond the stream
// throws DamagedStream; every step advances by at least the four header bytes, so a walk always
// ends.
class RecordCursor {
public:
    RecordCursor(std::string_view stream, std::size_t position) : m_stream(stream), m_position(position) {}

    bool atEnd() const { return m_position >= m_stream.size(); }
    Record next() {
        if (m_stream.size() - m_position < 4) [[unlikely]] {
            throwTruncated();
        }
        Record result;
        result.id = u16At(m_stream, m_position);
        std::size_t length = u16At(m_stream, m_position + 2);
        if (m_stream.size() - m_position - 4 < length) [[unlikely]] {
            throwBeyondEnd();
        }
        result.data = m_stream.substr(m_position + 4, length);
        m_position += 4 + length;
        return result;
    }
    // The id of the next record, if a whole header follows.
    std::optional<std::uint16_t> peekId() const;
    // The data of the CONTINUE records that follow, each a segment after `first`.
    std::vector<std::string_view> withContinues(std::string_view first);

private:
    [[noreturn]] static void throwTruncated();
    [[noreturn]] static void throwBeyondEnd();

    std::string_view m_stream;
    std::size_t m_position;
};

// The data of a record and of the CONTINUE records that follow it, read across their boundaries.
// Characters of a string that goes on in the next record are preceded there by a repeated flags
// byte (bit 0: 16-bit characters); other fields simply go on. Reading past the last segment throws
// DamagedStream (messages::kWorkbookStringTableBroken).
class ContinuedData {
public:
    explicit ContinuedData(std::vector<std::string_view> segments) : m_segments(std::move(segments)) {}

    // Total bytes not read yet.
    std::size_t left() const;
    bool atEnd() {
        skipExhausted();
        return m_segment >= m_segments.size();
    }
    std::uint8_t u8() {
        if (m_segment < m_segments.size() && m_offset < m_segments[m_segment].size()) [[likely]] {
            return static_cast<std::uint8_t>(m_segments[m_segment][m_offset++]);
        }
        return u8FromNextSegment();
    }
    std::uint16_t u16() {
        std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32() {
        std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    void skip(std::size_t count);
    // `count` characters appended to `out` as UTF-8, 16-bit ones when `wide`.
    void characters(std::size_t count, bool wide, std::string& out);

private:
    std::uint8_t u8FromNextSegment();
    void charactersAcrossSegments(std::size_t count, bool wide, std::string& out);
    void skipExhausted() {
        while (m_segment < m_segments.size() && m_offset >= m_segments[m_segment].size()) {
            ++m_segment;
            m_offset = 0;
        }
    }

    std::vector<std::string_view> m_segments;
    std::size_t m_segment = 0;
    std::size_t m_offset = 0;
    std::u16string m_units;
};

// Unicode text as UTF-16 code units, the strings of BIFF8. A malformed UTF-8 sequence becomes one
// U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
// The number of UTF-16 code units utf8ToUtf16 gives for `text`, without building the string.
std::size_t utf16Length(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);
void appendUtf16AsUtf8(std::string& out, const char16_t* units, std::size_t count);
// The characters of a BIFF8 string as stored, `count` 16-bit little-endian units when `wide`, else
// `count` bytes each standing for U+0000 to U+00FF, appended to `out` as UTF-8 (a lone surrogate
// as U+FFFD). `bytes` holds at least the characters' bytes.
void appendStoredCharacters(std::string& out, std::string_view bytes, std::size_t count, bool wide);
// True when every unit fits in one byte, so the string can be stored "compressed" (8-bit).
bool fitsInBytes(std::u16string_view text);

// How a workbook stores the strings of its records. BIFF8: Unicode strings, cch (1 or 2 bytes),
// flags (1: bit 0 fHighByte, 16-bit characters), characters (ShortXLUnicodeString with a 1-byte
// count, XLUnicodeString with a 2-byte one). BIFF5/7: cch (1 or 2 bytes), bytes in the code page
// of the CODEPAGE record.
struct TextEncoding {
    bool unicode = true;                 // BIFF8
    CodePageDecoder* codePage = nullptr; // BIFF5/7
};
// The string at `at` of a record's data, with a count of `countSize` bytes, appended to `out` as
// UTF-8. Returns the position after it. Throws DamagedStream (messages::kWorkbookRecordTooShort)
// for a string that runs past the data.
std::size_t decodeString(std::string_view data, std::size_t at, std::size_t countSize, const TextEncoding& encoding,
                         std::string& out);

// --- Builders (BIFF8) ---
// A builder throws FieldOverflow for a value that its field cannot hold, before the record is
// complete; the stream is useless then.

// BOF: 0 vers (kVersionBiff8; kVersionBiff5 for BIFF5/7), 2 dt (substream type), 4 rupBuild,
// 6 rupYear, 8 bfh flags (4), 12 sfo (4: lowest BIFF version 6); BIFF5/7 end after rupYear. The
// BOF records of BIFF2-4 have ids of their own (record::kBofBiff2 ...) and 4 or 6 bytes of data.
void bof(RecordStream& out, std::uint16_t substreamType);
struct Bof {
    std::uint16_t version = 0;
    std::uint16_t substreamType = 0;
};
// Nothing when the data is too short for vers and dt.
std::optional<Bof> decodeBof(std::string_view data);
// True when the stream begins with the BOF record of BIFF5-8 (8 or 16 bytes of data), of BIFF2-4.
bool startsWithBof(std::string_view stream);
bool startsWithOldBof(std::string_view stream);
// EOF: no data.
void eof(RecordStream& out);
// A record whose data is one 16-bit value (CODEPAGE, WINDOWPROTECT, PROTECT, PASSWORD, BACKUP,
// HIDEOBJ, DATEMODE, PRECISION, BOOKBOOL, CALCMODE, CALCCOUNT, REFMODE, ITERATION, SAVERECALC,
// PRINTHEADERS, PRINTGRIDLINES, GRIDSET, DEFCOLWIDTH, WSBOOL, HCENTER, VCENTER): 0 the value.
void u16Record(RecordStream& out, std::uint16_t id, std::uint16_t value);
// Nothing when the data is too short.
std::optional<std::uint16_t> decodeU16Record(std::string_view data);
// DELTA: 0 numDelta (8, IEEE double).
void delta(RecordStream& out, double value);
// COUNTRY: 0 iCountryDef, 2 iCountryWinIni.
void country(RecordStream& out, std::uint16_t defaults, std::uint16_t windows);
// WINDOW1: 0 xWn, 2 yWn, 4 dxWn, 6 dyWn (window in twips), 8 flags (0x38: scroll bars and tabs
// shown), 10 itabCur, 12 itabFirst, 14 ctabSel, 16 wTabRatio (0x258 = 60%).
void window1(RecordStream& out);
// FONT: 0 dyHeight (twips), 2 grbit, 4 icv (0x7FFF: automatic), 6 bls (400: normal weight), 8 sss,
// 10 uls, 11 bFamily, 12 bCharSet (0x86 GB2312 for names with Chinese characters), 13 reserved,
// 14 fontName (ShortXLUnicodeString: cch (1), fHighByte (1), characters; at most 31 characters,
// a longer name is shortened).
void font(RecordStream& out, std::string_view name, int points);
// FORMAT: 0 ifmt, 2 stFormat (XLUnicodeString: cch (2), fHighByte (1), characters).
void format(RecordStream& out, std::uint16_t index, std::string_view code);

// The look an XF record gives a cell.
struct XfLook {
    std::uint16_t font = 0;
    std::uint16_t numberFormat = 0; // ifmt
    std::uint8_t horizontal = 0;    // alc: 0 general, 2 centred
    std::uint8_t vertical = 2;      // alcV: 1 centred, 2 bottom
    bool borders = false;           // thin line on all four edges
};
// XF: 0 ifnt, 2 ifmt, 4 flags (bit 0 fLocked, bit 2 fStyle, bits 4-15 ixfParent: 0xFFF for a
// style XF, 0 = the Normal style for a cell XF), 6 alc (bits 0-2) and alcV (bits 4-6), 7 trot,
// 8 indent/shrink/reading order, 9 used-attribute bits 2-7 (number format, font, alignment,
// border, fill, protection), 10 border styles left/right/top/bottom (4 bits each) and left/right
// colours (7 bits each), 14 top/bottom/diagonal colours, diagonal style and fill pattern,
// 18 fill colours (icvFore 0x40, icvBack 0x41).
void styleXf(RecordStream& out, std::uint16_t font, std::uint8_t usedAttributes);
void cellXf(RecordStream& out, const XfLook& look);
// STYLE for the built-in Normal style: 0 ixfe | 0x8000 (built-in), 2 istyBuiltIn (0), 3 iLevel (0xFF).
void normalStyle(RecordStream& out);
// BOUNDSHEET: 0 lbPlyPos (stream position of the sheet's BOF), 4 hsState (0 visible), 5 dt (0
// worksheet, 1 macro sheet, 2 chart, 6 module), 6 stName (a string with a 1-byte count: BIFF8
// ShortXLUnicodeString, at most 31 characters as for FONT). The builder returns the stream position
// of lbPlyPos, to be patched once the sheet's position is known.
std::size_t boundSheet(RecordStream& out, std::u16string_view name);
inline constexpr std::uint8_t kSheetTypeWorksheet = 0;
struct BoundSheet {
    std::uint32_t position = 0;
    std::uint8_t type = 0;
    std::string_view name; // stName as stored: decodeString(name, 0, 1, ...)
};
// Throws DamagedStream (messages::kWorkbookRecordTooShort) for data shorter than 7 bytes.
BoundSheet decodeBoundSheet(std::string_view data);

// One bucket of EXTSST: where a string of the shared string table begins.
struct SstBucket {
    std::uint32_t streamPosition; // absolute position of the string in the stream
    std::uint16_t recordOffset;   // its offset within its SST or CONTINUE record, header included
};
// SST: 0 cstTotal (references from cells), 4 cstUnique, 8 the strings (XLUnicodeRichExtendedString:
// cch (2), flags (1: bit 0 fHighByte, bit 2 fExtSt, bit 3 fRichSt), [cRun (2) with fRichSt],
// [cbExtRst (4) with fExtSt], characters, [formatting runs (4 each)], [phonetic data (cbExtRst)]).
// Data beyond kMaxRecordData goes on in CONTINUE records, where characters go on after a repeated
// flags byte. The builder writes plain strings; a string header never splits, nor do the halves of
// a surrogate pair. It returns the EXTSST buckets, one for every `bucketSize` strings.
std::vector<SstBucket> sst(RecordStream& out, const std::vector<std::u16string>& strings, std::uint32_t references,
                           std::uint16_t bucketSize);
// The strings of an SST record and its CONTINUE records (RecordCursor::withContinues), as UTF-8,
// appended to `strings`: as many as cstUnique claims and the data holds. Throws DamagedStream
// (messages::kWorkbookStringTableBroken) for a string that runs past the data.
void decodeSst(std::vector<std::string_view> segments, std::vector<std::string>& strings);
// Strings per EXTSST bucket: 8, or more so that there are at most 128 buckets.
std::uint16_t sstBucketSize(std::size_t strings);
// EXTSST: 0 dsst (strings per bucket), 2 rgISSTInf (ib (4), cbOffset (2), reserved (2)) per bucket.
void extSst(RecordStream& out, std::uint16_t bucketSize, const std::vector<SstBucket>& buckets);

// DEFAULTROWHEIGHT: 0 flags (0: height matches the default font), 2 miyRw (twips).
void defaultRowHeight(RecordStream& out, std::uint16_t twips);
// COLINFO: 0 colFirst, 2 colLast (0-based), 4 coldx (1/256 character), 6 ixfe, 8 flags (bit 0
// fHidden for width 0, bit 1 fUserSet when the width was set), 10 unused.
void colInfo(RecordStream& out, std::uint16_t first, std::uint16_t last, std::uint16_t width, std::uint16_t xf,
             bool widthSet);
// DIMENSIONS: 0 rwMic (4), 4 rwMac (4, last + 1), 8 colMic, 10 colMac (last + 1), 12 reserved.
void dimensions(RecordStream& out, std::uint32_t firstRow, std::uint32_t endRow, std::uint16_t firstColumn,
                std::uint16_t endColumn);
// ROW: 0 rw, 2 colMic, 4 colMac (last + 1), 6 miyRw (twips), 8 reserved, 10 unused, 12 flags (bit 7
// fGhostDirty when the row has a format; bits 8-15 always 1), 14 ixfe (12 bits).
void row(RecordStream& out, std::uint16_t index, std::uint16_t firstColumn, std::uint16_t endColumn,
         std::uint16_t twips, std::int32_t xf);
// Cell records all begin with 0 rw, 2 col, 4 ixfe. A cell decoder throws DamagedStream
// (messages::kWorkbookRecordTooShort) for data too short for the record's fields.
struct CellAddress {
    std::uint16_t row = 0; // 0-based
    std::uint16_t column = 0;
};
// The address of a cell record whose fields take `size` bytes. The decoders of the records that
// hold most cells are defined here, to be inlined into the reader's loop.
inline CellAddress decodeCellAddress(std::string_view data, std::size_t size) {
    if (data.size() < size) [[unlikely]] {
        throwRecordTooShort();
    }
    return CellAddress{u16At(data, 0), u16At(data, 2)};
}
// NUMBER: 6 num (8).
void number(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value);
struct NumberCell {
    CellAddress cell;
    double value = 0;
};
inline NumberCell decodeNumber(std::string_view data) {
    CellAddress cell = decodeCellAddress(data, 14);
    return NumberCell{cell, f64At(data, 6)};
}
// RK: 6 rk (4).
void rk(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t value);
// The value of the RK number.
inline NumberCell decodeRk(std::string_view data) {
    CellAddress cell = decodeCellAddress(data, 10);
    return NumberCell{cell, rkValue(u32At(data, 6))};
}
// MULRK: 0 rw, 2 colFirst, 4 (ixfe (2), rk (4)) per cell, last 2 colLast.
struct RkCell {
    std::uint16_t xf;
    std::uint32_t rk;
};
void mulRk(RecordStream& out, std::uint16_t row, std::uint16_t firstColumn, const RkCell* cells, std::size_t count);
struct MulRk {
    std::uint16_t row = 0;
    std::uint16_t firstColumn = 0;
    std::size_t count = 0;
    std::string_view cells; // count times ixfe, rk
    // The value of cell i, in column firstColumn + i.
    double value(std::size_t i) const { return rkValue(u32At(cells, 6 * i + 2)); }
};
// Also throws for data whose cells are not whole (ixfe, rk) pairs.
inline MulRk decodeMulRk(std::string_view data) {
    if (data.size() < 6 || (data.size() - 6) % 6 != 0) [[unlikely]] {
        throwRecordTooShort();
    }
    std::size_t count = (data.size() - 6) / 6;
    return MulRk{u16At(data, 0), u16At(data, 2), count, data.substr(4, 6 * count)};
}
// LABELSST: 6 isst (4).
void labelSst(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t index);
struct LabelSstCell {
    CellAddress cell;
    std::uint32_t index = 0; // into the shared strings
};
inline LabelSstCell decodeLabelSst(std::string_view data) {
    CellAddress cell = decodeCellAddress(data, 10);
    return LabelSstCell{cell, u32At(data, 6)};
}
// LABEL and RSTRING (read, not written): 6 the text (a string with a 2-byte count: XLUnicodeString
// in BIFF8), then RSTRING's formatting runs. The text is appended to `text`.
CellAddress decodeLabel(std::string_view data, const TextEncoding& encoding, std::string& text);
// BOOLERR (read, not written): 6 bBoolErr (the value: 0/1, or an error code), 7 fError.
struct BoolErrCell {
    CellAddress cell;
    std::uint8_t value = 0;
    bool error = false;
};
BoolErrCell decodeBoolErr(std::string_view data);
// FORMULA (read, not written): 6 the cached result (8): a double, or with 0xFFFF in bytes 12-13 a
// type in byte 6 (0 text in the STRING record that follows, 1 boolean, 2 error, 3 empty text) and
// its value in byte 8; 14 flags (2), 16 chn (4), 20 the formula.
struct FormulaCell {
    enum class Result { Number, Text, Boolean, Error, Empty };
    CellAddress cell;
    Result result = Result::Number;
    double number = 0;      // Number
    std::uint8_t value = 0; // Boolean (0/1) and Error (the code)
};
FormulaCell decodeFormula(std::string_view data);
// STRING (read, not written): 0 the text result of the FORMULA before it (a string with a 2-byte
// count), in BIFF8 going on in CONTINUE records (RecordCursor::withContinues). The text is
// appended to `text`; a BIFF8 text that runs past its records throws DamagedStream
// (messages::kWorkbookStringTableBroken).
void decodeStringRecord(std::vector<std::string_view> segments, const TextEncoding& encoding, std::string& text);
// BLANK: no further data.
void blank(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf);
// MULBLANK: 0 rw, 2 colFirst, 4 ixfe (2) per cell, last 2 colLast.
void mulBlank(RecordStream& out, std::uint16_t row, std::uint16_t firstColumn, const std::uint16_t* xfs,
              std::size_t count);
// A cell range, 0-based, both corners included.
struct CellRange {
    std::uint16_t firstRow, lastRow, firstColumn, lastColumn;
    bool operator==(const CellRange&) const = default;
};
// MERGEDCELLS: 0 cmcs, 2 Ref8 (rwFirst, rwLast, colFirst, colLast; 2 bytes each) per range. Written
// in as many records as needed, each with at most kMaxMergesPerRecord ranges.
void mergedCells(RecordStream& out, const std::vector<CellRange>& ranges);
// WINDOW2: 0 grbit (0x06B6: grid lines, headers, zeros, automatic grid colour, outline symbols,
// selected (fSelected, 0x0200), shown (fPaged, 0x0400); without the last two, 0x00B6, for a sheet
// whose tab is not the workbook's selected one), 2 rwTop, 4 colLeft, 6 icvHdr (0x40), 8 reserved,
// 10 wScaleSLV, 12 wScaleNormal, 14 reserved (4).
void window2(RecordStream& out, bool selected = true);
// SELECTION: 0 pnn (3: the only pane), 1 rwAct, 3 colAct, 5 irefAct (0), 7 cref (1), 9 Ref8U
// (rwFirst (2), rwLast (2), colFirst (1), colLast (1)).
void selection(RecordStream& out, const CellRange& range);

// --- How a worksheet prints ---

// WSBOOL's bits: 0 fShowAutoBreaks, 6 fRwSumsBelow, 7 fColSumsRight, 8 fFitToPage (scaled to the
// pages of SETUP's iFitWidth and iFitHeight rather than by its iScale), 10 fDspGuts.
inline constexpr std::uint16_t kWsBoolDefault = 0x04C1;
inline constexpr std::uint16_t kWsBoolFitToPage = 0x0100;

// GUTS: 0 dxRwGut, 2 dyColGut (widths of the row and column outline gutters), 4 iLevelRwMac,
// 6 iLevelColMac (outline levels, 0 without). The builder writes a sheet without an outline.
void guts(RecordStream& out);
struct Guts {
    std::uint16_t rowGutter = 0;
    std::uint16_t columnGutter = 0;
    std::uint16_t rowLevels = 0;
    std::uint16_t columnLevels = 0;
    bool operator==(const Guts&) const = default;
};
// Throws DamagedStream (messages::kWorkbookRecordTooShort) for data shorter than 8 bytes.
Guts decodeGuts(std::string_view data);

// The longest header or footer, in UTF-16 units.
inline constexpr std::size_t kMaxHeaderFooterLength = 255;
// HEADER and FOOTER: no data for none; else 0 the text in the header and footer codes ("&C" the
// centre section, "&P" the page number, "&N" the page count; XLUnicodeString: cch (2), fHighByte
// (1), characters). `id` is record::kHeader or record::kFooter; an empty text writes the record
// without data. A text beyond kMaxHeaderFooterLength throws FieldOverflow.
void headerFooter(RecordStream& out, std::uint16_t id, std::string_view text);
// The text as UTF-8, empty for a record without data. Throws DamagedStream
// (messages::kWorkbookRecordTooShort) for a text that runs past the data.
std::string decodeHeaderFooter(std::string_view data);

// The margins of the printed page, in inches, lie within [0, kMarginLimit); others (or NaN) throw
// FieldOverflow.
inline constexpr double kMarginLimit = 49;
// LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN: 0 num (8, IEEE double), the margin in inches.
void margin(RecordStream& out, std::uint16_t id, double inches);
// Throws DamagedStream (messages::kWorkbookRecordTooShort) for data shorter than 8 bytes.
double decodeMargin(std::string_view data);

// SETUP's flags: bit 0 fLeftToRight (pages across, then down), bit 1 fPortrait (else landscape),
// bit 2 fNoPls (paper size, scale, resolutions, copies and orientation are undefined and ignored),
// bit 3 fNoColor, bit 4 fDraft, bit 5 fNotes, bit 6 fNoOrient (the orientation is undefined:
// portrait), bit 7 fUsePage (iPageStart numbers the first page), bit 9 fEndNotes, bits 10-11
// iErrors.
inline constexpr std::uint16_t kSetupPortrait = 0x0002;
inline constexpr std::uint16_t kSetupNoPls = 0x0004;
inline constexpr std::uint16_t kSetupNoOrient = 0x0040;
// SETUP's iPaperSize for A4 (210 x 297 mm).
inline constexpr std::uint16_t kPaperA4 = 9;
// SETUP: 0 iPaperSize, 2 iScale (percent), 4 iPageStart, 6 iFitWidth, 8 iFitHeight (the pages wide
// and tall under WSBOOL's fFitToPage; 0: as many as it takes), 10 flags, 12 iRes, 14 iVRes (dpi),
// 16 numHdr, 24 numFtr (header and footer margins in inches, IEEE doubles), 32 iCopies. The
// builder throws FieldOverflow for a margin outside [0, kMarginLimit).
struct PrintSetup {
    std::uint16_t paperSize = kPaperA4;
    std::uint16_t scale = 100;
    std::uint16_t pageStart = 1;
    std::uint16_t fitWidth = 1;
    std::uint16_t fitHeight = 1;
    std::uint16_t flags = kSetupPortrait;
    std::uint16_t resolution = 600;
    std::uint16_t verticalResolution = 600;
    double headerMargin = 0.3;
    double footerMargin = 0.3;
    std::uint16_t copies = 1;
    bool operator==(const PrintSetup&) const = default;
};
void setup(RecordStream& out, const PrintSetup& setup);
// Throws DamagedStream (messages::kWorkbookRecordTooShort) for data shorter than 34 bytes.
PrintSetup decodeSetup(std::string_view data);

// --- References to sheets and defined names (globals) ---

// SUPBOOK of the workbook's own sheets (self-referencing): 0 ctab (the number of sheets), 2 cch
// (0x0401, which marks the self-reference; other SUPBOOKs name a file here and list its sheets).
void supBookSelf(RecordStream& out, std::uint16_t sheets);
struct SupBook {
    std::uint16_t sheets = 0;
    bool self = false; // cch is 0x0401
};
// Throws DamagedStream (messages::kWorkbookRecordTooShort) for data shorter than 4 bytes.
SupBook decodeSupBook(std::string_view data);

// One XTI of EXTERNSHEET: sheets of the SUPBOOK at index `supBook` (in the order of the SUPBOOK
// records), from `firstSheet` to `lastSheet` (0-based).
struct SheetReference {
    std::uint16_t supBook = 0;
    std::uint16_t firstSheet = 0;
    std::uint16_t lastSheet = 0;
    bool operator==(const SheetReference&) const = default;
};
// EXTERNSHEET: 0 cXTI, 2 XTI (iSupBook (2), itabFirst (2), itabLast (2)) per reference. Formulas
// name a reference by its index (ixti). More references than one record holds throw FieldOverflow.
void externSheet(RecordStream& out, const std::vector<SheetReference>& references);
// As many references as cXTI claims; throws DamagedStream (messages::kWorkbookRecordTooShort) when
// the data holds fewer.
std::vector<SheetReference> decodeExternSheet(std::string_view data);

// NAME's flags: bit 0 fHidden, bit 5 fBuiltin (the name is a one-character code of the names the
// spreadsheet knows: kBuiltInPrintTitles, ...).
inline constexpr std::uint16_t kNameBuiltIn = 0x0020;
// The built-in name of the rows and columns repeated on every printed page (Print_Titles).
inline constexpr std::uint8_t kBuiltInPrintTitles = 0x07;
// NAME: 0 flags, 2 chKey (0), 3 cch (characters of the name), 4 cce (bytes of the formula),
// 6 reserved, 8 itab (1-based sheet of a name that belongs to one sheet; 0 for the workbook's),
// 10 reserved (4), 14 the name (XLUnicodeStringNoCch: fHighByte (1), characters), then the
// formula (rgce). The builder writes a built-in name of sheet `sheet` whose formula is one
// PtgArea3d: 0 ptg (0x3B: an area of a sheet, reference class), 1 ixti (index into EXTERNSHEET),
// 3 rwFirst, 5 rwLast, 7 colFirst, 9 colLast (14 bits of column, bit 14 fRwRel, bit 15 fColRel:
// both 0, the area is absolute, as in $1:$3).
void builtInAreaName(RecordStream& out, std::uint8_t code, std::uint16_t sheet, std::uint16_t externSheetIndex,
                     const CellRange& area);
struct DefinedName {
    std::uint16_t flags = 0;
    std::uint16_t sheet = 0; // itab
    std::string name;        // UTF-8; a built-in name is its code
    std::string_view formula;
};
// Throws DamagedStream (messages::kWorkbookRecordTooShort) for a name or a formula that runs past
// the data.
DefinedName decodeName(std::string_view data);
inline constexpr std::uint8_t kPtgArea3d = 0x3B;
struct Area3d {
    std::uint16_t externSheetIndex = 0;
    CellRange area{};      // columns without the relative bits
    bool relative = false; // a row or a column is relative
};
// The area of a formula that is one PtgArea3d (of any class); nothing for other formulas.
std::optional<Area3d> decodeArea3d(std::string_view formula);

} // namespace spreadsheet::biff
