/*
 * Checks the BIFF record builders and decoders in both directions. Builders write into a
 * RecordStream, and the expected bytes are put together from the le16, le32, f64 and bytes helpers
 * and compared by expectBytes, which reports the first differing byte. Decoder checks either build
 * records with the builders and walk them with a RecordCursor, or hand a decoder raw bytes.
 * Shared-string checks pin down how strings are split between an SST record and its CONTINUE
 * records, and how they are read back from those pieces. Two parameterised suites cover limits:
 * values one past a field's range must throw FieldOverflow, and data one byte too short must throw
 * DamagedStream with a given reason.
 */
#include "biff_records.h"

#include "code_page.h"
#include "common/messages.h"
#include "tests/biff_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace spreadsheet::biff {
namespace {

using spreadsheet::testing::bytes;
using spreadsheet::testing::f64;
using spreadsheet::testing::le16;
using spreadsheet::testing::le32;

// The bytes as hex from the first difference on, for a readable failure.
std::string dumpFrom(std::string_view bytes, std::size_t from) {
    // Shows at most 32 bytes from `from` on and gives an empty string when `from` is at or past
    // the end, so a failure message stays short even for records of thousands of bytes.
    std::string out;
    for (std::size_t i = from; i < bytes.size() && i < from + 32; ++i) {
        char buffer[4];
        // "%02x " is three characters plus the terminating zero, which exactly fills the four-byte
        // buffer. The cast to unsigned char keeps bytes of 0x80 and above from sign-extending into
        // a longer hex number that snprintf would cut off.
        std::snprintf(buffer, sizeof buffer, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += buffer;
    }
    return out;
}

// UTF-16 text as a record stores its 16-bit characters.
std::string units(std::u16string_view text) {
    std::string out;
    // Each unit becomes two little-endian bytes, so a surrogate pair takes four bytes and a CJK
    // character two.
    for (char16_t unit : text) {
        out += le16(unit);
    }
    return out;
}

void expectBytes(std::string_view actual, const std::string& expected) {
    // Finds the index of the first differing byte. If one string is a prefix of the other, `at`
    // stops at the shorter length, the second check passes, and only the size check reports the
    // failure.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    EXPECT_EQ(actual.size(), expected.size());
    // Example: actual "ab" and expected "ac" stop at 1, so both strings are dumped from byte 1.
    // The dump begins where they differ, not at the start of the record.
    EXPECT_EQ(at, std::min(actual.size(), expected.size()))
        << "first difference at byte " << at << "\n  actual:   " << dumpFrom(actual, at)
        << "\n  expected: " << dumpFrom(expected, at);
}

TEST(RecordStream, GrowsKeepingItsBytesAndIsEmptyAfterAMoveOrAClear) {
    RecordStream out;
    std::string expected;
    // Each pass writes 7 bytes, so the stream ends at 700000 bytes and must keep every earlier
    // byte while its storage grows.
    for (std::uint32_t i = 0; i < 100000; ++i) { // far beyond the first buffers
        out.u8(i);
        out.u16(i * 3);
        out.u32(i * 77777);
        // The masks express that u8 and u16 are expected to keep only the low 8 and 16 bits of the
        // wider value passed to them.
        expected += bytes({i & 0xFF}) + le16((i * 3) & 0xFFFF) + le32(i * 77777);
    }
    // Offset 1 covers the first u16 (bytes 1 and 2) and the first two bytes of the first u32.
    // Overwriting across two fields shows that the patch is a plain 4-byte overwrite, whatever was
    // written there.
    out.patchU32(1, 0xA1B2C3D4);
    expected.replace(1, 4, le32(0xA1B2C3D4));
    ASSERT_EQ(out.size(), expected.size());
    // The comparison goes through EXPECT_TRUE so that a failure does not print two 700000-byte
    // strings.
    EXPECT_TRUE(out.data() == expected);
    RecordStream moved(std::move(out));
    // The moved-from stream must report zero size and empty data, and then accept new writes from
    // the start.
    EXPECT_EQ(out.size(), 0u);
    EXPECT_TRUE(out.data().empty());
    out.u16(0x0102); // a stream moved from takes records again
    EXPECT_EQ(out.data(), le16(0x0102));
    EXPECT_EQ(moved.size(), expected.size());
    moved.clear();
    EXPECT_EQ(moved.size(), 0u);
    // After clear, the EOF record is the only content: id 0x000A and a zero length, with no data.
    eof(moved);
    EXPECT_EQ(moved.data(), le16(0x000A) + le16(0));
}

TEST(Builders, CellRecords) {
    RecordStream out;
    // Arguments run row, column, XF, then the value. The SST index 70000 needs the record's 32-bit
    // field.
    labelSst(out, 3, 2, 16, 70000);
    rk(out, 1, 0, 15, 0x0000016A);
    RkCell cells[] = {{17, 0x2A}, {18, 0x3E}};
    // MULRK data: row and first column, 6 bytes per cell (XF plus RK), then the last column. Two
    // cells give 4 + 12 + 2 = 18 bytes, and the last column is 5 + 2 - 1 = 6.
    mulRk(out, 4, 5, cells, 2);
    std::uint16_t xfs[] = {20, 21, 22};
    // MULBLANK has 2 bytes of XF per cell, so three cells give 4 + 6 + 2 = 12 bytes, and the last
    // column is 1 + 3 - 1 = 3.
    mulBlank(out, 6, 1, xfs, 3);
    expectBytes(out.data(), le16(0x00FD) + le16(10) + le16(3) + le16(2) + le16(16) + le32(70000) +     // LABELSST
                                le16(0x027E) + le16(10) + le16(1) + le16(0) + le16(15) + le32(0x16A) + // RK
                                le16(0x00BD) + le16(18) + le16(4) + le16(5) +                          // MULRK
                                le16(17) + le32(0x2A) + le16(18) + le32(0x3E) + le16(6) +              // .. colLast 6
                                le16(0x00BE) + le16(12) + le16(6) + le16(1) +                          // MULBLANK
                                le16(20) + le16(21) + le16(22) + le16(3));                             // .. colLast 3
}

TEST(Builders, CellXfWithBordersAndCentring) {
    RecordStream out;
    // XfLook's fields, in the order the expected bytes show them: font, number format, horizontal
    // alignment, vertical alignment, and whether thin borders are drawn.
    cellXf(out, XfLook{6, 165, 2, 1, true});
    // The data length 20 is 2+2+2+1+1+1+1 bytes of fixed fields, plus 4+4 bytes of border words
    // and 2 bytes of fill colours. The alignment byte packs 2 | 1 << 4 = 0x12, and 0x1111 sets
    // each of the four 4-bit line styles to 1.
    expectBytes(out.data(), le16(0x00E0) + le16(20) + le16(6) + le16(165) +    // font 6, format 165
                                le16(0x0001) +                                 // locked cell XF, parent style 0
                                bytes({0x12,                                   // alc 2 (centred), alcV 1 (centred)
                                       0, 0,                                   // rotation, indent
                                       0xFC}) +                                // every attribute group is the XF's own
                                le32(0x1111 | (0x40u << 16) | (0x40u << 23)) + // thin lines, automatic colours
                                le32(0x40 | (0x40 << 7)) +                     // top and bottom colours, no fill
                                le16(0x40 | (0x41 << 7)));                     // fill colours
}

TEST(Builders, MergedCellsInChunksOf1026) {
    // 1027 equal ranges are one more than a single MERGEDCELLS record may hold. The last range is
    // distinct, so it can be recognised in the second record.
    std::vector<CellRange> ranges(1027, CellRange{1, 2, 0, 0});
    ranges.back() = CellRange{9, 10, 3, 4};
    RecordStream out;
    mergedCells(out, ranges);
    std::string_view data = out.data();
    // First record: 4-byte header, 2-byte count, 1026 × 8 bytes of ranges. Second record: a
    // header, a count of 1, and one 8-byte range.
    ASSERT_EQ(data.size(), 4 + 2 + 1026 * 8 + 4 + 2 + 8u);
    EXPECT_EQ(u16At(data, 0), record::kMergedCells);
    EXPECT_EQ(u16At(data, 2), 2 + 1026 * 8);
    EXPECT_EQ(u16At(data, 4), 1026);
    std::size_t second = 4 + 2 + 1026 * 8;
    // A range is written as first row, last row, first column, last column, matching the CellRange
    // initialiser order {9, 10, 3, 4}.
    expectBytes(data.substr(second), le16(0x00E5) + le16(10) + le16(1) + le16(9) + le16(10) + le16(3) + le16(4));
}

// --- How a worksheet prints, and the print titles' name ---

TEST(Builders, PageSetupRecords) {
    RecordStream out;
    guts(out);
    // An empty header text is expected to produce a record with no data at all, not a zero
    // character count.
    headerFooter(out, record::kHeader, "");
    // All-ASCII text is written with a zero flags byte and one byte per character: 2 + 1 + 9 = 12
    // bytes of data.
    headerFooter(out, record::kFooter, "&CPage &P");
    // Text with Chinese characters goes out as 16-bit units. Eight units give 2 + 1 + 16 = 19
    // bytes.
    headerFooter(out, record::kFooter, "&C第 &P 页");
    margin(out, record::kLeftMargin, 0.7);
    // Only four fields are set. The remaining SETUP values in the expected bytes (paper 9, scale
    // 100, page start 1, fit width 1, 600 dpi, one copy) are what a default PrintSetup is required
    // to write.
    PrintSetup landscape;
    landscape.fitHeight = 0;
    landscape.flags = 0;
    landscape.headerMargin = 0.25;
    landscape.footerMargin = 0.5;
    setup(out, landscape);
    // SETUP data is eight 16-bit fields, two doubles and one more 16-bit field: 16 + 16 + 2 = 34
    // bytes.
    expectBytes(out.data(),
                le16(0x0080) + le16(8) + le16(0) + le16(0) + // GUTS: no row or column gutter,
                    le16(0) + le16(0) +                      // .. no outline levels
                    le16(0x0014) + le16(0) +                 // HEADER without data: none
                    le16(0x0015) + le16(12) + le16(9) +      // FOOTER: 9 characters,
                    bytes({0}) + "&CPage &P" +               // .. 8-bit
                    le16(0x0015) + le16(19) + le16(8) +      // FOOTER: 8 characters,
                    bytes({1}) + units(u"&C第 &P 页") +      // .. 16-bit
                    le16(0x0026) + le16(8) + f64(0.7) +      // LEFTMARGIN: inches
                    le16(0x00A1) + le16(34) +                // SETUP
                    le16(9) +                                // iPaperSize: A4
                    le16(100) +                              // iScale: 100 %
                    le16(1) +                                // iPageStart
                    le16(1) + le16(0) +                      // iFitWidth 1, iFitHeight 0 (as many as it takes)
                    le16(0) +                                // flags: landscape, paper and orientation valid
                    le16(600) + le16(600) +                  // iRes, iVRes
                    f64(0.25) + f64(0.5) +                   // numHdr, numFtr (inches)
                    le16(1));                                // iCopies
}

TEST(Builders, PrintTitlesNameAndItsReferences) {
    RecordStream out;
    // A self-referencing SUPBOOK and an EXTERNSHEET entry pointing at it must come first, because
    // the name's PtgArea3d refers to sheets through EXTERNSHEET index 0.
    supBookSelf(out, 1);
    externSheet(out, {SheetReference{0, 0, 0}});
    // The two numbers are the sheet stored in itab (1) and the EXTERNSHEET index used by the
    // formula (0). The PageRecords case passes 1 for both and reads each back separately.
    builtInAreaName(out, kBuiltInPrintTitles, 1, 0, CellRange{0, 2, 0, 255});
    // NAME data: 14 fixed bytes, then 2 bytes for the one-character name, then 11 bytes of formula
    // (token, 2-byte reference, four 16-bit bounds), giving 27.
    expectBytes(out.data(),
                le16(0x01AE) + le16(4) + le16(1) +            // SUPBOOK: one sheet,
                    le16(0x0401) +                            // .. of this workbook (self-referencing)
                    le16(0x0017) + le16(8) + le16(1) +        // EXTERNSHEET: one reference,
                    le16(0) + le16(0) + le16(0) +             // .. SUPBOOK 0, sheets 0 to 0
                    le16(0x0018) + le16(27) +                 // NAME
                    le16(0x0020) +                            // flags: fBuiltin
                    bytes({0, 1}) +                           // chKey, cch: a one-character name
                    le16(11) + le16(0) +                      // cce: 11 bytes of formula, reserved
                    le16(1) + le32(0) +                       // itab: sheet 1, reserved
                    bytes({0, 0x07}) +                        // the name: 8-bit, Print_Titles
                    bytes({0x3B}) + le16(0) +                 // PtgArea3d through EXTERNSHEET reference 0
                    le16(0) + le16(2) + le16(0) + le16(255)); // rows 1-3, columns A-IV, all absolute
}

// An SST whose first string fills the SST record up to `free` bytes.
std::string sstWithRoomFor(std::size_t free, const std::u16string& second, std::vector<SstBucket>* buckets = nullptr,
                           std::size_t strings = 2) {
    // The SST data starts with two 32-bit counts (8 bytes). The filler string takes a 3-byte
    // header plus one byte per 8-bit character. What is left of kMaxRecordData is exactly `free`
    // bytes for the second string to start in.
    std::size_t filler = kMaxRecordData - 8 - 3 - free;
    std::vector<std::u16string> all{std::u16string(filler, u'f'), second};
    // Strings after the second are one-character "s" strings, 4 bytes each (3 bytes of header plus
    // 1), so offsets inside the CONTINUE record are easy to count.
    for (std::size_t i = 2; i < strings; ++i) {
        all.push_back(u"s");
    }
    RecordStream out;
    // With the last argument 8, a bucket falls on every eighth string; with nine strings that
    // gives buckets at strings 0 and 8.
    std::vector<SstBucket> result = sst(out, all, 5, 8);
    if (buckets != nullptr) {
        *buckets = result;
    }
    return std::string(out.data());
}

// The stream offset just past a full SST record: its 4-byte header plus kMaxRecordData bytes of
// data.
constexpr std::size_t kSstRecordEnd = 4 + kMaxRecordData;

TEST(SharedStrings, AnEightBitStringCrossingTheBoundaryRepeatsItsFlagsByte) {
    // Five free bytes hold the 3-byte header and "ab", so the SST record comes out exactly full.
    std::string data = sstWithRoomFor(5, u"abcdefgh");
    EXPECT_EQ(u16At(data, 2), kMaxRecordData);
    // The header and "ab" end the SST record, "cdefgh" goes on after the flags byte 0.
    expectBytes(data.substr(kSstRecordEnd - 5),
                le16(8) + bytes({0}) + "ab" + le16(0x003C) + le16(7) + bytes({0}) + "cdefgh");
}

TEST(SharedStrings, ASixteenBitStringSplitsOnlyBetweenCharacters) {
    // Six bytes free: the header and one character, and one byte stays unused.
    std::string data = sstWithRoomFor(6, u"成绩表");
    // After the header and one 2-byte character a single byte is left, which cannot hold a
    // character, so the SST data stops one byte short of the maximum.
    EXPECT_EQ(u16At(data, 2), kMaxRecordData - 1);
    std::size_t end = kSstRecordEnd - 1;
    expectBytes(data.substr(end - 5),
                le16(3) + bytes({1}) + le16(u'成') + le16(0x003C) + le16(5) + bytes({1}) + le16(u'绩') + le16(u'表'));
}

TEST(SharedStrings, ASurrogatePairNeverSplits) {
    // Seven bytes free: the header, "a" and the first half of the pair would fit.
    std::string data = sstWithRoomFor(7, u"a\U0001F600");
    // The header and "a" use 5 of the 7 bytes. The pair needs 4 more, so both halves move on
    // together and the SST ends two bytes short.
    EXPECT_EQ(u16At(data, 2), kMaxRecordData - 2);
    std::size_t end = kSstRecordEnd - 2;
    expectBytes(data.substr(end - 5),
                le16(3) + bytes({1}) + le16(u'a') + le16(0x003C) + le16(5) + bytes({1}) + le16(0xD83D) + le16(0xDE00));
}

TEST(SharedStrings, AHeaderNeverSplitsAndTheBucketPointsIntoTheContinueRecord) {
    // Three bytes free: a header fits but not its first character, so the string starts anew.
    std::vector<SstBucket> buckets;
    std::string data = sstWithRoomFor(3, u"xy", &buckets, 9);
    // With no character fitting after the header, the whole string, header included, goes into the
    // CONTINUE record and the 3 bytes stay unused.
    EXPECT_EQ(u16At(data, 2), kMaxRecordData - 3);
    std::size_t continueAt = kSstRecordEnd - 3;
    // CONTINUE data length: "xy" takes 3 + 2 bytes, and the seven "s" strings take 4 each, 33 in
    // all. The string itself opens the record with its own count and flags, without a separate
    // continuation flags byte.
    expectBytes(data.substr(continueAt, 8), le16(0x003C) + le16(3 + 2 + 7 * 4) + le16(2) + bytes({0}) + "x");
    ASSERT_EQ(buckets.size(), 2u); // strings 0 and 8
    // The first bucket points just past the SST header (4) and its two counts (8). Its record
    // offset is measured from the start of the record, header included, so both values are 12.
    EXPECT_EQ(buckets[0].streamPosition, 4 + 8u);
    EXPECT_EQ(buckets[0].recordOffset, 12);
    // String 8 is the seventh "s" after "xy" in the CONTINUE record.
    EXPECT_EQ(buckets[1].streamPosition, continueAt + 4 + 5 + 6 * 4);
    // The record offset is counted from the CONTINUE record's own start, again including its
    // 4-byte header.
    EXPECT_EQ(buckets[1].recordOffset, 4 + 5 + 6 * 4);
}

TEST(SharedStrings, BucketSize) {
    // The expected values fit "the string count divided by 128, rounded up, but at least 8": 1025
    // / 128 rounds up to 9, and 100000 / 128 = 781.25 rounds up to 782. The FieldLimit cases cap
    // it at 65535.
    EXPECT_EQ(sstBucketSize(0), 8);
    EXPECT_EQ(sstBucketSize(1024), 8);
    EXPECT_EQ(sstBucketSize(1025), 9);
    EXPECT_EQ(sstBucketSize(100000), 782);
}

struct RkCase {
    double value;
    bool representable;
    std::uint32_t rk;
};

TEST(Rk, EncodesExactlyOrNotAtAll) {
    // The cases show the RK layout. Bit 1 marks an integer in the upper 30 bits and bit 0 marks a
    // value scaled by 100. Otherwise the word is the upper 32 bits of the double with both flag
    // bits clear. For example, -1 gives (-1 << 2) | 2 = 0xFFFFFFFE.
    const RkCase cases[] = {
        {90, true, (90u << 2) | 2},
        {-1, true, 0xFFFFFFFEu},
        {74.15, true, (7415u << 2) | 3},
        {536870911, true, (536870911u << 2) | 2},
        {536870912, true, 0x41C00000u}, // 2^29: the double's upper bits
        {0.5, true, 0x3FE00000u},
        {-12.34, true, (static_cast<std::uint32_t>(-1234) << 2) | 3},
        {10203001.25, false, 0},
        {0.1, true, (10u << 2) | 3},
        {0.001, false, 0},
        {1e300, false, 0},
        {123456789.123, false, 0},
    };
    // A representable value must also read back equal through rkValue. 0.1 is stored as 10 with
    // the scaled flag, so it must decode to exactly the double 0.1. Values with no exact form
    // (10203001.25 × 100 is too large for 30 bits) must make toRk return false.
    for (const RkCase& c : cases) {
        SCOPED_TRACE(c.value);
        std::uint32_t rk = 0;
        ASSERT_EQ(toRk(c.value, rk), c.representable);
        if (c.representable) {
            EXPECT_EQ(rk, c.rk);
            EXPECT_EQ(rkValue(rk), c.value);
        }
    }
}

TEST(Text, Utf8AndUtf16) {
    // A 4-byte UTF-8 sequence must become a surrogate pair, and the stray 0xFF byte one U+FFFD.
    std::u16string units = utf8ToUtf16("a成\xF0\x9F\x98\x80\xFF");
    EXPECT_EQ(units, (std::u16string{u'a', u'成', 0xD83D, 0xDE00, 0xFFFD}));
    std::string back;
    appendUtf16AsUtf8(back, units.data(), units.size());
    EXPECT_EQ(back, "a成\xF0\x9F\x98\x80\xEF\xBF\xBD");
    char16_t lone[] = {0xDC00, u'b'};
    back.clear();
    // A low surrogate with no high one before it is written as U+FFFD (EF BF BD), and the
    // character after it is kept.
    appendUtf16AsUtf8(back, lone, 2);
    EXPECT_EQ(back, "\xEF\xBF\xBD"
                    "b");
}

TEST(Text, Utf16LengthCountsAsTheConversion) {
    const char* texts[] = {
        "",
        "plain",
        "成绩表",
        "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", // two characters beyond U+FFFF: four units
        "a\xFF\xFE"
        "b", // stray bytes: one U+FFFD each
        "\xE6\x88"
        "x",                                    // a sequence cut short: one U+FFFD
        "\xF0\x9F\x98",                         // cut short at the end
        "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", // overlong, a surrogate, beyond U+10FFFF
    };
    // utf16Length must give the same count as the conversion on well-formed and malformed input
    // alike, so space sized with one fits what the other produces.
    for (const char* text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(utf16Length(text), utf8ToUtf16(text).size());
    }
    EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 4u);
}

// --- Fields the format cannot hold ---

// A builder call with the largest value its field holds, and one with a value just beyond it.
// `at` is where the 16-bit field stands in the first call's bytes, to hold `stored`.
struct FieldCase {
    const char* name;
    // Both calls write into a fresh stream, so offsets in `at` count from the start of the first
    // record's header.
    void (*fits)(RecordStream& out);
    void (*overflows)(RecordStream& out);
    std::size_t at;
    unsigned stored;
};
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class FieldLimit : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldLimit, TheLargestValueIsStoredAndABeyondOneThrows) {
    const FieldCase& c = GetParam();
    RecordStream fits;
    ASSERT_NO_THROW(c.fits(fits));
    // Cases whose field lies beyond what the fitting call wrote, such as the BucketSize case that
    // writes nothing, skip the value check and test only the throw.
    if (c.at + 2 <= fits.size()) {
        EXPECT_EQ(u16At(fits.data(), c.at), c.stored);
    }
    RecordStream overflows;
    EXPECT_THROW(c.overflows(overflows), FieldOverflow);
}

const std::uint16_t kTwoXfs[] = {15, 15};
const RkCell kTwoRks[] = {{15, 2}, {15, 6}};
constexpr std::size_t kNoRecord = ~std::size_t{0};

// Several margin and setup cases use offset 0 and a record id as `stored`, so the check only
// confirms that the fitting call wrote that record.
INSTANTIATE_TEST_SUITE_P(
    Builders, FieldLimit,
    ::testing::Values(
        FieldCase{"RecordLength",
                  [](RecordStream& out) {
                      // The data is exactly kMaxRecordData bytes, so the length field at offset 2
                      // must hold that maximum. One byte more has to throw.
                      out.begin(record::kContinue);
                      out.bytes(std::string(kMaxRecordData, 'x'));
                      out.end();
                  },
                  [](RecordStream& out) {
                      out.begin(record::kContinue);
                      out.bytes(std::string(kMaxRecordData + 1, 'x'));
                      out.end();
                  },
                  2, kMaxRecordData},
        FieldCase{"FormatCodeInOneRecord", [](RecordStream& out) { format(out, 164, std::string(8219, '0')); },
                  [](RecordStream& out) { format(out, 164, std::string(8220, '0')); }, 4 + 2, 8219},
        FieldCase{"FormatCodeCount", [](RecordStream& out) { format(out, 164, std::string(8219, '0')); },
                  [](RecordStream& out) { format(out, 164, std::string(65536, '0')); }, 4 + 2, 8219},
        FieldCase{"SharedStringCount", [](RecordStream& out) { sst(out, {std::u16string(65535, u'a')}, 1, 8); },
                  [](RecordStream& out) { sst(out, {std::u16string(65536, u'a')}, 1, 8); }, 4 + 8, 0xFFFF},
        FieldCase{"BucketSize", [](RecordStream&) { EXPECT_EQ(sstBucketSize(128u * 65535), 65535); },
                  [](RecordStream&) { sstBucketSize(128u * 65535 + 1); }, kNoRecord, 0},
        FieldCase{"FontSize", [](RecordStream& out) { font(out, "宋体", 3276); },
                  [](RecordStream& out) { font(out, "宋体", 3277); }, 4, 65520},
        FieldCase{"RowXfOf12Bits", [](RecordStream& out) { row(out, 0, 0, 1, 300, 0x0FFF); },
                  [](RecordStream& out) { row(out, 0, 0, 1, 300, 0x1000); }, 4 + 14, 0x0FFF},
        FieldCase{"MulBlankLastColumn", [](RecordStream& out) { mulBlank(out, 0, 65534, kTwoXfs, 2); },
                  [](RecordStream& out) { mulBlank(out, 0, 65535, kTwoXfs, 2); }, 4 + 8, 0xFFFF},
        FieldCase{"MulRkLastColumn", [](RecordStream& out) { mulRk(out, 0, 65534, kTwoRks, 2); },
                  [](RecordStream& out) { mulRk(out, 0, 65535, kTwoRks, 2); }, 4 + 16, 0xFFFF},
        FieldCase{"FooterLength", [](RecordStream& out) { headerFooter(out, record::kFooter, std::string(255, 'f')); },
                  [](RecordStream& out) { headerFooter(out, record::kFooter, std::string(256, 'f')); }, 4, 255},
        FieldCase{"FooterLengthInUnits",
                  [](RecordStream& out) { headerFooter(out, record::kFooter, std::string(254, 'f') + "页"); },
                  [](RecordStream& out) {
                      std::string pages;
                      for (int i = 0; i < 128; ++i) {
                          pages += "\xF0\x9F\x98\x80"; // two units each
                      }
                      headerFooter(out, record::kFooter, pages);
                  },
                  4, 255},
        FieldCase{"MarginBelowItsLimit", [](RecordStream& out) { margin(out, record::kTopMargin, 48.99); },
                  [](RecordStream& out) { margin(out, record::kTopMargin, 49); }, 0, 0x0028},
        FieldCase{"NegativeMargin", [](RecordStream& out) { margin(out, record::kTopMargin, 0); },
                  [](RecordStream& out) { margin(out, record::kTopMargin, -0.01); }, 0, 0x0028},
        FieldCase{"MarginThatIsNoNumber", [](RecordStream& out) { margin(out, record::kBottomMargin, 1); },
                  [](RecordStream& out) { margin(out, record::kBottomMargin, std::nan("")); }, 0, 0x0029},
        FieldCase{"SetupFooterMargin",
                  [](RecordStream& out) {
                      PrintSetup page;
                      page.footerMargin = 48.5;
                      setup(out, page);
                  },
                  [](RecordStream& out) {
                      PrintSetup page;
                      page.footerMargin = 49.5;
                      setup(out, page);
                  },
                  0, 0x00A1},
        FieldCase{"NameColumnOf14Bits",
                  [](RecordStream& out) {
                      // The last column sits 25 bytes into the NAME data: 16 bytes before the
                      // formula, then the token, the reference and three 16-bit bounds. 0x3FFF is
                      // the largest value in 14 bits, and 0x4000 needs a fifteenth.
                      builtInAreaName(out, kBuiltInPrintTitles, 1, 0, {0, 0, 0, 0x3FFF});
                  },
                  [](RecordStream& out) {
                      builtInAreaName(out, kBuiltInPrintTitles, 1, 0, {0, 0, 0, 0x4000});
                  },
                  4 + 25, 0x3FFF},
        FieldCase{"SheetReferencesInOneRecord",
                  [](RecordStream& out) { externSheet(out, std::vector<SheetReference>(1370)); },
                  [](RecordStream& out) { externSheet(out, std::vector<SheetReference>(1371)); }, 4, 1370},
        FieldCase{"SelectionColumn",
                  [](RecordStream& out) {
                      selection(out, {0, 0, 255, 255});
                  },
                  [](RecordStream& out) {
                      selection(out, {0, 0, 255, 256});
                  },
                  4 + 13, 0xFFFF}),
    [](const ::testing::TestParamInfo<FieldCase>& instance) { return instance.param.name; });

// --- Decoders: each reads back what its record's builder wrote ---

TEST(Decoders, CellRecordsGiveBackWhatTheBuildersWrote) {
    RecordStream out;
    // Arguments run row, column, XF, value. The RK case uses the largest row and column, and an
    // encoding from the Rk cases that stands for 74.15.
    number(out, 3, 2, 16, -12.375);
    rk(out, 65535, 255, 15, (7415u << 2) | 3);
    labelSst(out, 7, 9, 17, 70000);
    RkCell cells[] = {{17, (90u << 2) | 2}, {18, 0x3FE00000u}, {19, 0xFFFFFFFEu}};
    mulRk(out, 4, 5, cells, 3);
    // The cursor starts at offset 0 and hands out records in the order they were written. atEnd at
    // the close confirms nothing extra was produced.
    RecordCursor cursor(out.data(), 0);

    Record r = cursor.next();
    ASSERT_EQ(r.id, record::kNumber);
    NumberCell numberCell = decodeNumber(r.data);
    EXPECT_EQ(numberCell.cell.row, 3);
    EXPECT_EQ(numberCell.cell.column, 2);
    EXPECT_EQ(numberCell.value, -12.375);
    r = cursor.next();
    ASSERT_EQ(r.id, record::kRk);
    NumberCell rkCell = decodeRk(r.data);
    EXPECT_EQ(rkCell.cell.row, 65535);
    EXPECT_EQ(rkCell.cell.column, 255);
    EXPECT_EQ(rkCell.value, 74.15);
    r = cursor.next();
    ASSERT_EQ(r.id, record::kLabelSst);
    LabelSstCell label = decodeLabelSst(r.data);
    EXPECT_EQ(label.cell.row, 7);
    EXPECT_EQ(label.cell.column, 9);
    EXPECT_EQ(label.index, 70000u);
    r = cursor.next();
    ASSERT_EQ(r.id, record::kMulRk);
    MulRk run = decodeMulRk(r.data);
    EXPECT_EQ(run.row, 4);
    EXPECT_EQ(run.firstColumn, 5);
    ASSERT_EQ(run.count, 3u);
    // These three RK words are the encodings of 90, 0.5 and -1 from the Rk cases, so value(i) must
    // undo each kind: plain integer, upper half of a double, negative integer.
    EXPECT_EQ(run.value(0), 90);
    EXPECT_EQ(run.value(1), 0.5);
    EXPECT_EQ(run.value(2), -1);
    EXPECT_TRUE(cursor.atEnd());
}

TEST(Decoders, GlobalsRecords) {
    RecordStream out;
    bof(out, kBofWorksheet);
    u16Record(out, record::kCodePage, 936);
    // boundSheet returns the stream offset of the sheet's position field, which is written later;
    // the patch stands in for that later step.
    std::size_t position = boundSheet(out, u"成绩表");
    out.patchU32(position, 0x01020304);
    // A BOF with the BIFF8 id is recognised as current and not as old.
    EXPECT_TRUE(startsWithBof(out.data()));
    EXPECT_FALSE(startsWithOldBof(out.data()));
    RecordCursor cursor(out.data(), 0);
    std::optional<Bof> sheetBof = decodeBof(cursor.next().data);
    ASSERT_TRUE(sheetBof.has_value());
    EXPECT_EQ(sheetBof->version, kVersionBiff8);
    EXPECT_EQ(sheetBof->substreamType, kBofWorksheet);
    EXPECT_EQ(decodeU16Record(cursor.next().data), 936);
    BoundSheet sheet = decodeBoundSheet(cursor.next().data);
    EXPECT_EQ(sheet.position, 0x01020304u);
    EXPECT_EQ(sheet.type, kSheetTypeWorksheet);
    std::string name;
    // The sheet name view starts with its 1-byte count, so decoding from offset 0 with a count
    // size of 1 must consume the whole view.
    EXPECT_EQ(decodeString(sheet.name, 0, 1, TextEncoding{}, name), sheet.name.size());
    EXPECT_EQ(name, "成绩表");
    // These decoders return nullopt on data too short for them rather than throwing.
    EXPECT_EQ(decodeBof("\x09\x08\x00"), std::nullopt);
    EXPECT_EQ(decodeU16Record("\x01"), std::nullopt);
}

TEST(Decoders, TheBofOfEachVersion) {
    // Each pair gives whether startsWithBof and startsWithOldBof should accept the stream. The
    // length must match the id's version, and a stream holding an id but no length matches
    // neither.
    const std::pair<std::string, std::pair<bool, bool>> cases[] = {
        // id, length: BIFF5-8 have 8 or 16 bytes of data, BIFF2 4, BIFF3 and BIFF4 6
        {le16(0x0809) + le16(16), {true, false}}, {le16(0x0809) + le16(8), {true, false}},
        {le16(0x0809) + le16(6), {false, false}}, {le16(0x0009) + le16(4), {false, true}},
        {le16(0x0209) + le16(6), {false, true}},  {le16(0x0409) + le16(6), {false, true}},
        {le16(0x0409) + le16(8), {false, false}}, {le16(0x0809), {false, false}},
    };
    for (const auto& [stream, expected] : cases) {
        SCOPED_TRACE(dumpFrom(stream, 0));
        EXPECT_EQ(startsWithBof(stream), expected.first);
        EXPECT_EQ(startsWithOldBof(stream), expected.second);
    }
}

TEST(Decoders, SharedStringsAcrossContinueRecordsAsTheBuilderSplitsThem) {
    std::vector<std::u16string> strings{
        std::u16string(kMaxRecordData - 20, u'a'), // fills most of the SST record
        u"跨越记录边界的中文字符串",               // 16-bit, crosses into the CONTINUE record
        std::u16string(9000, u'b'),                // 8-bit, longer than a record
        u"x\U0001F600y",                           // a surrogate pair
        u"",
        std::u16string(5000, u'长'),
    };
    RecordStream out;
    // The first string takes most of the SST record, so the following strings cross one or more
    // CONTINUE boundaries.
    sst(out, strings, 9, 8);
    RecordCursor cursor(out.data(), 0);
    Record first = cursor.next();
    ASSERT_EQ(first.id, record::kSst);
    // withContinues gathers the SST data and the data of each CONTINUE record after it. More than
    // two pieces are expected, and the cursor must end up past all of them.
    std::vector<std::string_view> segments = cursor.withContinues(first.data);
    EXPECT_GT(segments.size(), 2u);
    EXPECT_TRUE(cursor.atEnd());
    // decodeSst appends to the vector it is given, so an entry already there must stay in front of
    // the decoded strings.
    std::vector<std::string> decoded{"already there"};
    decodeSst(segments, decoded);
    ASSERT_EQ(decoded.size(), strings.size() + 1);
    EXPECT_EQ(decoded[0], "already there");
    for (std::size_t i = 0; i < strings.size(); ++i) {
        std::string expected;
        appendUtf16AsUtf8(expected, strings[i].data(), strings[i].size());
        EXPECT_EQ(decoded[i + 1], expected) << i;
    }
}

// The characters of every kind, each string decoded from one record and split between the SST
// record and a CONTINUE record before each of its characters: the UTF-8 is the same either way.
TEST(Decoders, SharedStringCharactersWhereverTheRecordsSplitThem) {
    struct Case {
        const char* name;
        std::u16string units; // as stored
        bool wide;
        std::string utf8;
    };
    const Case cases[] = {
        {"Ascii", u"2026010203", false, "2026010203"},
        {"Latin1", u"caf\u00E9 \u00A0\u00FF", false, "caf\xC3\xA9 \xC2\xA0\xC3\xBF"},
        {"Chinese", u"王子涵", true, "王子涵"},
        {"AsciiInSixteenBits", u"abc", true, "abc"},
        {"TwoAndThreeBytes", u"\u00E9\u07FF\u0800\uFFFF", true, "\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"SurrogatePair", u"x\U0001F600y", true, "x\xF0\x9F\x98\x80y"},
        {"LoneHighSurrogateAtTheEnd", std::u16string(u"a") + char16_t(0xD83D), true, "a\xEF\xBF\xBD"},
        {"LoneLowSurrogate", std::u16string(u"a") + char16_t(0xDE00) + u"b", true,
         "a\xEF\xBF\xBD"
         "b"},
        {"HighSurrogatesInARow", std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, true,
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"LongAscii", std::u16string(300, u'q'), false, std::string(300, 'q')},
        {"LongLatin1", std::u16string(200, u'\u00E9'), false,
         [] {
             std::string text;
             for (int i = 0; i < 200; ++i) {
                 text += "\xC3\xA9";
             }
             return text;
         }()},
        {"LongChinese", std::u16string(120, u'长'), true,
         [] {
             std::string text;
             for (int i = 0; i < 120; ++i) {
                 text += "长";
             }
             return text;
         }()},
        {"Empty", u"", false, ""},
    };
    // Wide strings store each unit as two bytes, narrow ones its low byte. The narrow cases hold
    // only units below 0x100, so nothing is lost.
    auto stored = [](std::u16string_view units, bool wide) {
        std::string out;
        for (char16_t unit : units) {
            out += wide ? le16(unit) : bytes({static_cast<unsigned>(unit)});
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A one-string SST: both 32-bit counts are 1, then the string's 2-byte count and flags
        // byte (1 for 16-bit units).
        const std::string header =
            le32(1) + le32(1) + le16(static_cast<unsigned>(c.units.size())) + bytes({c.wide ? 1u : 0u});
        std::vector<std::string> whole{"kept"};
        decodeSst({header + stored(c.units, c.wide)}, whole);
        ASSERT_EQ(whole.size(), 2u);
        EXPECT_EQ(whole[1], c.utf8);
        std::string label;
        // The same characters read as a record string with a 2-byte count, as LABEL text is, must
        // give the same UTF-8.
        decodeString(le16(static_cast<unsigned>(c.units.size())) + bytes({c.wide ? 1u : 0u}) + stored(c.units, c.wide),
                     0, 2, TextEncoding{}, label);
        EXPECT_EQ(label, c.utf8);
        // Every split point is tried. The second piece begins with a repeated flags byte, as a
        // CONTINUE record does when a string goes on in it. Split 0 leaves the first piece ending
        // right after the string's header.
        for (std::size_t split = 0; split < c.units.size(); ++split) {
            // A surrogate pair split between records still makes one character.
            std::vector<std::string> parts;
            decodeSst({header + stored(std::u16string_view(c.units).substr(0, split), c.wide),
                       bytes({c.wide ? 1u : 0u}) + stored(std::u16string_view(c.units).substr(split), c.wide)},
                      parts);
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(parts[0], c.utf8) << "split before character " << split;
        }
    }
}

TEST(Decoders, TextsOfBothVersions) {
    std::string text;
    // BIFF8: 8-bit and 16-bit characters.
    std::string data = le16(3) + bytes({0}) + "abc" + le16(2) + bytes({1}) + le16(u'语') + le16(u'文');
    // decodeString returns the offset after the string, 2 + 1 + 3 = 6, and appends to `text`, so
    // the second call adds to "abc".
    std::size_t next = decodeString(data, 0, 2, TextEncoding{}, text);
    EXPECT_EQ(next, 6u);
    decodeString(data, next, 2, TextEncoding{}, text);
    EXPECT_EQ(text, "abc语文");
    // BIFF5: bytes in the code page.
    CodePageDecoder gbk(936);
    // For BIFF5 there is no flags byte, and the bytes are decoded through the given code page.
    // Here the count is 1 byte, so four GBK bytes give 1 + 4 = 5.
    TextEncoding biff5{false, &gbk};
    text.clear();
    EXPECT_EQ(decodeString(bytes({4, 0xD3, 0xEF, 0xCE, 0xC4}), 0, 1, biff5, text), 5u);
    EXPECT_EQ(text, "语文");
    // A LABEL of each version.
    text.clear();
    // LABEL data is row, column and XF, then the text with a 2-byte count. The BIFF5 text has no
    // flags byte, while the BIFF8 one does.
    CellAddress cell = decodeLabel(le16(2) + le16(6) + le16(15) + le16(2) + bytes({0xD3, 0xEF}), biff5, text);
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.column, 6);
    EXPECT_EQ(text, "语");
    text.clear();
    decodeLabel(le16(0) + le16(0) + le16(15) + le16(1) + bytes({1}) + le16(u'成'), TextEncoding{}, text);
    EXPECT_EQ(text, "成");
    // STRING: a BIFF8 text going on in a CONTINUE record with 16-bit characters.
    text.clear();
    // The first piece announces 4 characters but holds only "ab" as 8-bit text. The second piece's
    // flags byte 1 switches the rest to 16-bit units.
    decodeStringRecord({le16(4) + bytes({0}) + "ab", bytes({1}) + le16(u'成') + le16(u'绩')}, TextEncoding{}, text);
    EXPECT_EQ(text, "ab成绩");
    text.clear();
    decodeStringRecord({le16(2) + bytes({0xCE, 0xC4})}, biff5, text);
    EXPECT_EQ(text, "文");
}

TEST(Decoders, FormulaResultsAndBoolErr) {
    auto formula = [](const std::string& result) {
        // The 8 result bytes follow row, column and XF, and zeros fill the fields after them.
        return le16(1) + le16(2) + le16(15) + result + le16(0) + le32(0) + le16(0);
    };
    // A result ending in 0xFF 0xFF is not read as a number. Its type is in the first byte and its
    // value in the third.
    auto special = [](unsigned type, unsigned value) { return bytes({type, 0, value, 0, 0, 0, 0xFF, 0xFF}); };
    FormulaCell number = decodeFormula(formula(f64(58.5)));
    EXPECT_EQ(number.cell.row, 1);
    EXPECT_EQ(number.cell.column, 2);
    EXPECT_EQ(number.result, FormulaCell::Result::Number);
    EXPECT_EQ(number.number, 58.5);
    const std::pair<unsigned, FormulaCell::Result> types[] = {{0, FormulaCell::Result::Text},
                                                              {1, FormulaCell::Result::Boolean},
                                                              {2, FormulaCell::Result::Error},
                                                              {3, FormulaCell::Result::Empty},
                                                              {7, FormulaCell::Result::Empty}};
    // Types 0 to 3 map to text, boolean, error and empty. Type 7 is also expected to come back as
    // Empty.
    for (const auto& [type, result] : types) {
        FormulaCell special1 = decodeFormula(formula(special(type, 0x2A)));
        EXPECT_EQ(special1.result, result) << type;
        EXPECT_EQ(special1.value, 0x2A) << type;
    }
    // BOOLERR data ends with the value byte, then a byte that is nonzero for an error.
    BoolErrCell boolean = decodeBoolErr(le16(3) + le16(4) + le16(15) + bytes({1, 0}));
    EXPECT_EQ(boolean.cell.row, 3);
    EXPECT_EQ(boolean.cell.column, 4);
    EXPECT_EQ(boolean.value, 1);
    EXPECT_FALSE(boolean.error);
    BoolErrCell error = decodeBoolErr(le16(0) + le16(0) + le16(15) + bytes({0x07, 1}));
    EXPECT_EQ(error.value, 0x07);
    EXPECT_TRUE(error.error);
}

// A page setup as the writer builds one, and what each decoder reads back.
struct PageRecordsCase {
    const char* name;
    std::string footer;
    double margin;
    PrintSetup setup;
    CellRange titles;
};
void PrintTo(const PageRecordsCase& c, std::ostream* out) {
    *out << c.name;
}

class PageRecords : public ::testing::TestWithParam<PageRecordsCase> {};

TEST_P(PageRecords, DecodeAsBuilt) {
    const PageRecordsCase& c = GetParam();
    RecordStream out;
    guts(out);
    headerFooter(out, record::kFooter, c.footer);
    margin(out, record::kRightMargin, c.margin);
    setup(out, c.setup);
    supBookSelf(out, 1);
    // Two EXTERNSHEET entries let the name use index 1, so its EXTERNSHEET index and its itab
    // sheet are checked as separate values.
    externSheet(out, {SheetReference{0, 0, 0}, SheetReference{0, 3, 5}});
    builtInAreaName(out, kBuiltInPrintTitles, 1, 1, c.titles);
    RecordCursor cursor(out.data(), 0);

    Record r = cursor.next();
    ASSERT_EQ(r.id, record::kGuts);
    EXPECT_EQ(decodeGuts(r.data), Guts{});
    r = cursor.next();
    ASSERT_EQ(r.id, record::kFooter);
    EXPECT_EQ(decodeHeaderFooter(r.data), c.footer);
    r = cursor.next();
    ASSERT_EQ(r.id, record::kRightMargin);
    EXPECT_EQ(decodeMargin(r.data), c.margin);
    r = cursor.next();
    ASSERT_EQ(r.id, record::kSetup);
    EXPECT_EQ(decodeSetup(r.data), c.setup);
    r = cursor.next();
    ASSERT_EQ(r.id, record::kSupBook);
    SupBook book = decodeSupBook(r.data);
    EXPECT_EQ(book.sheets, 1);
    EXPECT_TRUE(book.self);
    r = cursor.next();
    ASSERT_EQ(r.id, record::kExternSheet);
    EXPECT_EQ(decodeExternSheet(r.data), (std::vector<SheetReference>{{0, 0, 0}, {0, 3, 5}}));
    r = cursor.next();
    ASSERT_EQ(r.id, record::kName);
    DefinedName name = decodeName(r.data);
    EXPECT_EQ(name.flags, kNameBuiltIn);
    EXPECT_EQ(name.sheet, 1);
    EXPECT_EQ(name.name, std::string(1, static_cast<char>(kBuiltInPrintTitles)));
    std::optional<Area3d> area = decodeArea3d(name.formula);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->externSheetIndex, 1);
    EXPECT_EQ(area->area, c.titles);
    // The builder writes absolute references, so the decoded area must not be marked relative.
    EXPECT_FALSE(area->relative);
    EXPECT_TRUE(cursor.atEnd());
}

// Builds a PrintSetup with only the four fields the cases vary. The rest keep their defaults, so
// the round trip also checks that the defaults survive.
PrintSetup setupWith(std::uint16_t fitHeight, std::uint16_t flags, double header, double footer) {
    PrintSetup page;
    page.fitHeight = fitHeight;
    page.flags = flags;
    page.headerMargin = header;
    page.footerMargin = footer;
    return page;
}

INSTANTIATE_TEST_SUITE_P(
    Builders, PageRecords,
    ::testing::Values(PageRecordsCase{"PortraitWithoutFooter", "", 0.7, setupWith(1, kSetupPortrait, 0.3, 0.3),
                                      CellRange{0, 0, 0, 255}},
                      PageRecordsCase{"LandscapeFitted", "&C第 &P 页，共 &N 页", 0.25, setupWith(0, 0, 0, 0.5),
                                      CellRange{0, 2, 0, 255}},
                      PageRecordsCase{"EveryRowAndOddMargins", "&L\xF0\x9F\x98\x80&R&N", 48.75,
                                      setupWith(0, kSetupPortrait, 48.5, 0.125), CellRange{0, 65535, 0, 255}}),
    [](const ::testing::TestParamInfo<PageRecordsCase>& instance) { return instance.param.name; });

TEST(Decoders, AnAreaOnlyFromAFormulaThatIsOneArea3d) {
    // $B$2:C4 as a value-class PtgArea3d: the columns' relative bits are no part of the area.
    std::string valueClass = bytes({0x5B}) + le16(2) + le16(1) + le16(3) + le16(1) + le16(0xC002);
    std::optional<Area3d> area = decodeArea3d(valueClass);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->externSheetIndex, 2);
    EXPECT_EQ(area->area, (CellRange{1, 3, 1, 2}));
    EXPECT_TRUE(area->relative);
    EXPECT_EQ(decodeArea3d(""), std::nullopt);
    // Any byte after the single token means a larger formula, and the decoder must refuse it.
    EXPECT_EQ(decodeArea3d(valueClass + bytes({0x10})), std::nullopt) << "a formula of more tokens";
    // A 2-D PtgArea has no EXTERNSHEET reference and is not accepted.
    std::string area2d = bytes({0x25}) + le16(0) + le16(2) + le16(0) + le16(255) + le16(0); // PtgArea
    EXPECT_EQ(decodeArea3d(area2d), std::nullopt);
}

// A decoder given data one byte too short for it, and the words it gives for the damage.
struct DamageCase {
    const char* name;
    std::function<void()> decode;
    const char* reason;
};
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, IsReportedWithItsReason) {
    // FAIL is reached only when the decoder returns. The reason is compared as text, so each case
    // also pins down the message chosen for its kind of damage.
    try {
        GetParam().decode();
        FAIL() << "decoded";
    } catch (const DamagedStream& damage) {
        EXPECT_STREQ(damage.reason(), GetParam().reason);
    }
}

// A default TextEncoding is the BIFF8 one, as the decoder cases with TextEncoding{} show.
const TextEncoding kBiff8;

INSTANTIATE_TEST_SUITE_P(
    Decoders, Damage,
    ::testing::Values(
        DamageCase{"Number", [] { decodeNumber(std::string(13, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"Rk", [] { decodeRk(std::string(9, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"LabelSst", [] { decodeLabelSst(std::string(9, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"MulRkWithoutHeader", [] { decodeMulRk(std::string(5, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"MulRkWithHalfACell", [] { decodeMulRk(std::string(6 + 5, 'x')); },
                   messages::kWorkbookRecordTooShort},
        DamageCase{"BoolErr", [] { decodeBoolErr(std::string(7, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"Formula", [] { decodeFormula(std::string(13, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"BoundSheet", [] { decodeBoundSheet(std::string(6, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"LabelWithoutItsFlags",
                   [] {
                       // The count says one character, but the flags byte before it is absent.
                       std::string text;
                       decodeLabel(le16(0) + le16(0) + le16(15) + le16(1), kBiff8, text);
                   },
                   messages::kWorkbookRecordTooShort},
        DamageCase{"LabelLongerThanItsRecord",
                   [] {
                       // Two 16-bit characters need 4 bytes, and only "abc" (3) follows the flags
                       // byte.
                       std::string text;
                       decodeLabel(le16(0) + le16(0) + le16(15) + le16(2) + bytes({1}) + "abc", kBiff8, text);
                   },
                   messages::kWorkbookRecordTooShort},
        DamageCase{"SstShorterThanItsCounts",
                   [] {
                       // Seven bytes cannot hold the two 32-bit counts that open SST data.
                       std::vector<std::string> strings;
                       decodeSst({std::string(7, '\0')}, strings);
                   },
                   messages::kWorkbookStringTableBroken},
        DamageCase{"SstStringBeyondItsRecords",
                   [] {
                       // The string announces 5 characters, but the two pieces hold only "ab" and
                       // "c".
                       std::vector<std::string> strings;
                       std::string data = le32(1) + le32(1) + le16(5) + bytes({0}) + "ab";
                       decodeSst({data, bytes({0}) + "c"}, strings);
                   },
                   messages::kWorkbookStringTableBroken},
        DamageCase{"StringRecordWithoutItsCount",
                   [] {
                       std::string text;
                       decodeStringRecord({bytes({1})}, kBiff8, text);
                   },
                   messages::kWorkbookStringTableBroken},
        DamageCase{"Guts", [] { decodeGuts(std::string(7, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"FooterLongerThanItsRecord", [] { decodeHeaderFooter(le16(4) + bytes({0}) + "abc"); },
                   messages::kWorkbookRecordTooShort},
        DamageCase{"Margin", [] { decodeMargin(std::string(7, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"Setup", [] { decodeSetup(std::string(33, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"SupBook", [] { decodeSupBook(std::string(3, 'x')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"ExternSheetWithoutCount", [] { decodeExternSheet(bytes({1})); }, messages::kWorkbookRecordTooShort},
        DamageCase{"ExternSheetShorterThanItsCount", [] { decodeExternSheet(le16(2) + std::string(11, 'x')); },
                   messages::kWorkbookRecordTooShort},
        DamageCase{"NameWithoutItsName", [] { decodeName(std::string(14, '\0')); }, messages::kWorkbookRecordTooShort},
        DamageCase{"NameLongerThanItsRecord",
                   [] {
                       // The name length says 3 characters, but only "ab" follows its flags byte.
                       decodeName(le16(0) + bytes({0, 3}) + le16(0) + std::string(8, '\0') + bytes({0}) + "ab");
                   },
                   messages::kWorkbookRecordTooShort},
        DamageCase{"NameFormulaBeyondItsRecord",
                   [] {
                       // The formula length says 11 bytes, but 10 follow the one-character name.
                       decodeName(le16(0x20) + bytes({0, 1}) + le16(11) + std::string(8, '\0') + bytes({0, 7}) +
                                  std::string(10, '\0'));
                   },
                   messages::kWorkbookRecordTooShort},
        DamageCase{"HeaderCutShort", [] { RecordCursor(le16(0x0203) + bytes({1}), 0).next(); },
                   messages::kWorkbookTruncated},
        DamageCase{"DataBeyondTheStream", [] { RecordCursor(le16(0x0203) + le16(14) + "short", 0).next(); },
                   messages::kWorkbookRecordBeyondEnd}),
    [](const ::testing::TestParamInfo<DamageCase>& instance) { return instance.param.name; });

TEST(Decoders, DataJustLongEnoughDecodes) {
    // The shortest data each decoder takes without throwing, one byte more than the Damage cases.
    EXPECT_NO_THROW(decodeNumber(std::string(14, '\0')));
    EXPECT_NO_THROW(decodeRk(std::string(10, '\0')));
    EXPECT_NO_THROW(decodeLabelSst(std::string(10, '\0')));
    // The six-byte MULRK header alone gives a run of no cells, while five more bytes (half a cell)
    // are damage.
    EXPECT_EQ(decodeMulRk(std::string(6, '\0')).count, 0u);
    EXPECT_NO_THROW(decodeBoolErr(std::string(8, '\0')));
    EXPECT_NO_THROW(decodeFormula(std::string(14, '\0')));
    // Bytes after the first six form the name, its count byte included, so seven bytes leave a
    // one-byte name.
    EXPECT_EQ(decodeBoundSheet(std::string(7, '\0')).name.size(), 1u);
    EXPECT_EQ(decodeGuts(std::string(8, '\0')), Guts{});
    EXPECT_EQ(decodeHeaderFooter(le16(0) + bytes({0})), "");
    EXPECT_EQ(decodeMargin(std::string(8, '\0')), 0.0);
    EXPECT_NO_THROW(decodeSetup(std::string(34, '\0')));
    EXPECT_FALSE(decodeSupBook(std::string(4, '\0')).self);
    // A count of 1 needs exactly 6 bytes of entry after it, and 2 + 6 bytes decode to one
    // reference.
    EXPECT_TRUE(decodeExternSheet(le16(1) + std::string(6, '\0')).size() == 1);
    // With the one-character name and all 11 formula bytes present, the formula view must hold
    // exactly those 11 bytes.
    EXPECT_EQ(
        decodeName(le16(0x20) + bytes({0, 1}) + le16(11) + std::string(8, '\0') + bytes({0, 7}) + std::string(11, '\0'))
            .formula.size(),
        11u);
}

} // namespace
} // namespace spreadsheet::biff
