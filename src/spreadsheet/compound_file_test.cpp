/*
 * Checks the compound file writer and reader against fixed expectations. Each writer case builds a
 * pattern stream of a given size and writes it. It then compares the file's size, FNV-1a hash and
 * header fields, and reads the stream back. Each reader case starts from a real workbook fixture
 * and changes it by renaming directory entries, exchanging sectors or patching one field. Each
 * variant carries the exact stream or the Content outcome it must give. The offsets kDirectory,
 * entry() and fatEntry() hold only for that fixture's layout.
 */
#include "compound_file.h"

#include "biff_records.h"
#include "support/temp_dir.h"
#include "tests/biff_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace spreadsheet::ole {
namespace {

using namespace spreadsheet::testing;
using testing_support::fixture;
using testing_support::readFile;

// The 64-bit FNV-1a hash: it starts from the FNV offset basis and, for each byte, XORs the byte in
// and then multiplies by the FNV prime. The byte is taken as unsigned so that a char above 0x7F is
// not sign-extended into the XOR.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    }
    return hash;
}

// Byte i of the streams written below is (7 i + 3) mod 256.
std::string patternStream(std::size_t size) {
    std::string stream(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Masking with 0xFF is the mod 256: byte 40 is (280 + 3) & 0xFF = 27. A size of 0 gives an
        // empty string.
        stream[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    return stream;
}

std::uint32_t u32At(std::string_view bytes, std::size_t at) {
    // The low half comes from `at` and the high half from `at` + 2.
    return biff::u16At(bytes, at) | (static_cast<std::uint32_t>(biff::u16At(bytes, at + 2)) << 16);
}

void put32(std::string& file, std::size_t at, std::uint32_t value) {
    file.replace(at, 4, le32(value));
}

// --- The writer ---

struct WrittenCase {
    const char* name;
    // streamSize is the pattern's length. fileSize and hash cover the whole written file, and
    // fatSectors and difatSectors are the header counts read at offsets 44 and 72.
    std::size_t streamSize;
    std::size_t fileSize;
    std::uint64_t hash;
    std::uint32_t fatSectors;
    std::uint32_t difatSectors;
};

// Lets gtest name a failing case instead of printing its fields.
void PrintTo(const WrittenCase& c, std::ostream* out) {
    *out << c.name;
}

class Written : public ::testing::TestWithParam<WrittenCase> {};

// The sizes and FNV-1a hashes are those of the files that libgsf 1.14.50 (gsf_outfile_msole_new,
// one child "Workbook", streams under 4096 bytes padded with zeros to 4096) wrote for the same
// streams, the layout every report of the program has had: the writer must keep it byte for byte.
TEST_P(Written, IsTheLayoutReportsHaveAlwaysHad) {
    const WrittenCase& c = GetParam();
    std::string stream = patternStream(c.streamSize);
    std::string file = writeWorkbookFile(stream);
    EXPECT_EQ(file.size(), c.fileSize);
    EXPECT_EQ(fnv1a(file), c.hash);

    EXPECT_TRUE(hasSignature(file));
    // Offset 26 holds the major version.
    EXPECT_EQ(biff::u16At(file, 26), 3u);
    EXPECT_EQ(u32At(file, 44), c.fatSectors);
    EXPECT_EQ(u32At(file, 72), c.difatSectors);
    // The stream from sector 0, then the directory: the root entry and the Workbook entry.
    std::size_t streamSectors = (std::max<std::size_t>(c.streamSize, 4096) + 511) / 512;
    // A sector n lies at file offset 512 (n + 1), after the 512-byte header. A 3-byte stream is
    // padded to 4096 bytes, so it takes (4096 + 511) / 512 = 8 sectors, 0 to 7. The directory is
    // then sector 8, at offset 512 × 9 = 4608. A 4097-byte stream takes 9 sectors.
    EXPECT_EQ(u32At(file, 48), streamSectors);
    EXPECT_EQ(file.substr(512, c.streamSize), stream);
    std::size_t directory = 512 * (streamSectors + 1);
    // The Workbook entry is the second 128-byte entry. Its UTF-16LE name takes 16 bytes for eight
    // letters, and the size at offset 120 is the padded size.
    EXPECT_EQ(file.substr(directory + 128, 16), std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
    EXPECT_EQ(u32At(file, directory + 128 + 120), std::max<std::size_t>(c.streamSize, 4096));

    WorkbookStream read = readWorkbookStream(file);
    ASSERT_EQ(read.content, Content::Workbook);
    // The stream read back includes the zero padding, so the expectation is padded the same way.
    // Streams of 4096 bytes or more are left as they are.
    stream.resize(std::max<std::size_t>(c.streamSize, 4096), '\0');
    EXPECT_EQ(read.stream, stream);
}

// The cases straddle the 4096-byte padding cutoff and a sector boundary: 4097 bytes add a sector,
// giving 6144 bytes instead of 5632. They also straddle the 109 FAT sectors listed in the header:
// from 114 FAT sectors on, one DIFAT sector appears.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Written,
    ::testing::Values(WrittenCase{"Tiny", 3, 5632, 0x331440bc86d79fd4, 1, 0},
                      WrittenCase{"JustBelowTheCutoff", 4095, 5632, 0x63ae76d7f822c50c, 1, 0},
                      WrittenCase{"AtTheCutoff", 4096, 5632, 0x7baf5625995a5680, 1, 0},
                      WrittenCase{"OneByteIntoASector", 4097, 6144, 0x3cef3ac7886a5ffc, 1, 0},
                      WrittenCase{"HundredKilobytes", 102400, 104448, 0x459bd74768317596, 2, 0},
                      WrittenCase{"UnderHundredNineFatSectors", 7000000, 7056384, 0x97b3577d2426d08a, 108, 0},
                      WrittenCase{"JustOverHundredNineFatSectors", 7400000, 7460352, 0xe81ca6ff2eb9bcf5, 114, 1},
                      WrittenCase{"EightMegabytes", 8000000, 8065024, 0x54a90208412881ec, 124, 1},
                      WrittenCase{"FifteenMegabytes", 15000000, 15119872, 0xa17fefb3aadd1ec7, 231, 1}),
    [](const ::testing::TestParamInfo<WrittenCase>& instance) { return std::string(instance.param.name); });

// --- The reader ---

// The real workbook lo-biff8-normal.xls: 512-byte sectors, one FAT sector (sector 0), the mini
// FAT in sector 31, the mini stream in sector 32, the directory in sectors 33 and 34. Entries:
// 0 the root, 1 Workbook (sectors 2 to 30, 14841 bytes), 2 CompObj (mini sectors 0 and 1, 73
// bytes), 3 Ole.
std::string normal() {
    // The fixture is read anew on each call, so each case patches its own copy.
    return readFile(fixture("workbooks/lo-biff8-normal.xls"));
}
// The directory's first sector, 33, lies at 512 × 34 = 17408, so entry(1) is at 17536.
constexpr std::size_t kDirectory = 512 * 34;
std::size_t entry(std::size_t index) {
    return kDirectory + 128 * index;
}
std::size_t fatEntry(std::size_t sector) {
    // The FAT is sector 0, at file offset 512, with four bytes per sector: fatEntry(15) is 572.
    return 512 + 4 * sector;
}

// The file with directory entry `index` renamed to the ASCII `name`.
std::string renamed(std::string file, std::size_t index, std::string_view name) {
    std::string units;
    for (char c : name) {
        // Each char becomes one 16-bit unit, so only ASCII names come through as written.
        units += le16(static_cast<unsigned char>(c));
    }
    units.resize(64, '\0');
    file.replace(entry(index), 64, units);
    // The name length counts bytes including the terminating zero unit: "Book" gives 2 × 5 = 10.
    file.replace(entry(index) + 64, 2, le16(static_cast<unsigned>(2 * (name.size() + 1))));
    return file;
}

// A version 4 file (4096-byte sectors) holding `stream` under `name`: the FAT in sector 0, the
// directory in sector 1, the stream from sector 2.
std::string version4File(std::string_view name, const std::string& stream) {
    constexpr std::size_t kSector = 4096;
    std::size_t streamSectors = (stream.size() + kSector - 1) / kSector;
    // Three blocks come before the stream: the header, the FAT and the directory. A 9000-byte
    // stream takes 3 sectors, giving 6 × 4096 = 24576 bytes.
    std::string file((3 + streamSectors) * kSector, '\0');
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // One 10-byte run from offset 24: minor version 0x3E, major version 4, byte order 0xFFFE,
    // sector shift 12 (4096-byte sectors) and mini sector shift 6.
    file.replace(24, 10, le16(0x3E) + le16(4) + le16(0xFFFE) + le16(12) + le16(6));
    put32(file, 40, 1);
    put32(file, 44, 1);
    put32(file, 48, 1);
    put32(file, 56, 4096);
    put32(file, 60, 0xFFFFFFFE);
    put32(file, 68, 0xFFFFFFFE);
    put32(file, 76, 0);
    // The header's DIFAT array has 109 slots. Slot 0 names FAT sector 0 and the other 108 are
    // marked free.
    for (std::size_t i = 1; i < 109; ++i) {
        put32(file, 76 + 4 * i, 0xFFFFFFFF);
    }
    std::size_t fat = kSector;
    for (std::size_t i = 0; i < kSector / 4; ++i) {
        put32(file, fat + 4 * i, 0xFFFFFFFF);
    }
    // FAT entry 0 marks sector 0 as a FAT sector, and entry 1 ends the one-sector directory chain.
    // The stream chain then runs to an end mark: for 3 sectors, 2 → 3 → 4 → end.
    put32(file, fat, 0xFFFFFFFD);
    put32(file, fat + 4, 0xFFFFFFFE);
    for (std::size_t i = 0; i < streamSectors; ++i) {
        put32(file, fat + 4 * (2 + i), i + 1 < streamSectors ? static_cast<std::uint32_t>(3 + i) : 0xFFFFFFFE);
    }
    std::size_t directory = 2 * kSector;
    auto putEntry = [&](std::size_t at, std::string_view entryName, unsigned type, std::uint32_t child,
                        std::uint32_t start, std::uint32_t size) {
        for (std::size_t i = 0; i < entryName.size(); ++i) {
            file.replace(at + 2 * i, 2, le16(static_cast<unsigned char>(entryName[i])));
        }
        file.replace(at + 64, 2, le16(static_cast<unsigned>(2 * (entryName.size() + 1))));
        file[at + 66] = static_cast<char>(type);
        put32(file, at + 68, 0xFFFFFFFF);
        put32(file, at + 72, 0xFFFFFFFF);
        put32(file, at + 76, child);
        put32(file, at + 116, start);
        put32(file, at + 120, size);
    };
    // Type 5 is the root and type 2 a stream. The root's child is entry 1, and it has no mini
    // stream: its start is the end mark and its size is 0.
    putEntry(directory, "Root Entry", 5, 1, 0xFFFFFFFE, 0);
    putEntry(directory + 128, name, 2, 0xFFFFFFFF, 2, static_cast<std::uint32_t>(stream.size()));
    // Sector 2 lies after the header, FAT and directory blocks, at 3 × 4096.
    file.replace(3 * kSector, stream.size(), stream);
    return file;
}

// The file with the contents of sectors `sector` and `sector` + 1 of the Workbook chain exchanged,
// and the chain changed to match: the stream reads the same, from sectors out of order.
std::string sectorsExchanged(std::string file, std::uint32_t sector) {
    // The contents of the two sectors are exchanged, then the chain is relinked as sector − 1 →
    // sector + 1 → sector → the old successor of sector + 1. With sector 29 this gives 28 → 30 →
    // 29 → end, since 30 ended the chain. The Workbook chain starts at 2, so sector must be at
    // least 3.
    const std::string first = file.substr(512 * (sector + 1), 512);
    file.replace(512 * (sector + 1), 512, file.substr(512 * (sector + 2), 512));
    file.replace(512 * (sector + 2), 512, first);
    const std::uint32_t after = u32At(file, fatEntry(sector + 1));
    put32(file, fatEntry(sector - 1), sector + 1);
    put32(file, fatEntry(sector + 1), sector);
    put32(file, fatEntry(sector), after);
    return file;
}

struct ReadCase {
    const char* name;
    std::string file;
    std::string stream; // expected
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<ReadCase> readCases() {
    std::string lo = normal();
    std::string gnumeric = readFile(fixture("workbooks/gnumeric-biff5-gbk-normal.xls"));
    std::string large = patternStream(9000);
    // Workbook starts at sector 2, file offset 512 × 3, and Book at sector 0, offset 512. Renaming
    // entry 1 away hides the Workbook, so a renamed entry 2 is found and read from the mini stream
    // at offset 512 × 33. WorkbookBeforeBook expects Workbook to be chosen over Book.
    return {
        {"Workbook", lo, lo.substr(512 * 3, 14841)},
        {"NameInAnyCase", renamed(lo, 1, "wORKBOOK"), lo.substr(512 * 3, 14841)},
        // "Book" (sectors 0 to 35, 18802 bytes) with its summary streams in the mini stream.
        {"Biff5Book", gnumeric, gnumeric.substr(512, 18802)},
        // CompObj lies in mini sectors 0 and 1 of the mini stream in sector 32.
        {"FromTheMiniStream", renamed(renamed(lo, 1, "Xorkbook"), 2, "Workbook"), lo.substr(512 * 33, 73)},
        {"WorkbookBeforeBook", renamed(renamed(lo, 1, "Book"), 2, "Workbook"), lo.substr(512 * 33, 73)},
        {"Version4", version4File("Workbook", large), large},
        {"SectorsOutOfOrder", sectorsExchanged(lo, 5), lo.substr(512 * 3, 14841)},
        {"LastSectorsOutOfOrder", sectorsExchanged(lo, 29), lo.substr(512 * 3, 14841)},
    };
}

class Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Read, GivesTheWorkbookStream) {
    const ReadCase& c = GetParam();
    WorkbookStream read = readWorkbookStream(c.file);
    ASSERT_EQ(read.content, Content::Workbook);
    EXPECT_EQ(read.stream, c.stream);
}

INSTANTIATE_TEST_SUITE_P(Files, Read, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& instance) { return instance.param.name; });

struct DamageCase {
    const char* name;
    std::string file;
    Content content;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

std::string patched(std::string file, std::size_t at, std::string_view bytes) {
    file.replace(at, bytes.size(), bytes);
    return file;
}

// WorkbookChainEndsEarly leaves sectors 2 to 15, 14 × 512 = 7168 bytes, for a 14841-byte stream.
// WorkbookSizeBeyondItsChain claims 16000 bytes, past 29 × 512 = 14848 but inside the file, so it
// is Broken. Only a size past the file's end is Oversized.
std::vector<DamageCase> damageCases() {
    std::string lo = normal();
    // An own file of 124 FAT sectors, 15 of them listed in the DIFAT sector at its end.
    std::string large = writeWorkbookFile(patternStream(8000000));
    std::uint32_t difat = u32At(large, 68);
    // A DIFAT sector holds 127 four-byte slots, and its last four bytes, at 508, link to the next
    // DIFAT sector.
    std::size_t difatNext = 512 * (difat + 1) + 508;
    // Claiming 124 + 127 = 251 FAT sectors needs 251 − 109 = 142 DIFAT slots, more than one DIFAT
    // sector holds. The reader must therefore follow the link: left unchanged, the chain ends
    // early; pointed back at its own sector, the chain loops.
    return {
        {"ByteOrder", patched(lo, 28, le16(0xFEFF)), Content::Broken},
        {"Version5", patched(lo, 26, le16(5)), Content::Broken},
        {"Version4With512ByteSectors", patched(lo, 26, le16(4)), Content::Broken},
        {"SectorShift10", patched(lo, 30, le16(10)), Content::Broken},
        {"MiniSectorShift7", patched(lo, 32, le16(7)), Content::Broken},
        {"MiniStreamCutoff8192", patched(lo, 56, le32(8192)), Content::Broken},
        {"HeaderOnly", lo.substr(0, 512), Content::Broken},
        {"TruncatedBeforeTheDirectory", lo.substr(0, 512 * 20), Content::Broken},
        {"TruncatedInTheDirectory", lo.substr(0, lo.size() - 100), Content::Broken},
        {"AbsurdFatSectorCount", patched(lo, 44, le32(0x7FFFFFFF)), Content::Broken},
        {"FatSectorBeyondTheFile", patched(lo, 76, le32(1000)), Content::Broken},
        {"DirectoryBeyondTheFile", patched(lo, 48, le32(5000)), Content::Broken},
        {"DirectoryChainLoops", patched(lo, fatEntry(34), le32(33)), Content::Broken},
        {"RootIsNoRoot", patched(lo, entry(0) + 66, std::string(1, '\x02')), Content::Broken},
        {"SiblingLoops", patched(lo, entry(3) + 68, le32(1)), Content::Broken},
        {"SiblingBeyondTheDirectory", patched(lo, entry(3) + 72, le32(500)), Content::Broken},
        {"WorkbookChainLoops", patched(lo, fatEntry(10), le32(5)), Content::Broken},
        {"WorkbookChainEndsEarly", patched(lo, fatEntry(15), le32(0xFFFFFFFE)), Content::Broken},
        {"WorkbookChainLeavesTheFile", patched(lo, fatEntry(15), le32(3000)), Content::Broken},
        {"WorkbookStartBeyondTheFile", patched(lo, entry(1) + 116, le32(3000)), Content::Broken},
        {"WorkbookSizeBeyondItsChain", patched(lo, entry(1) + 120, le32(16000)), Content::Broken},
        {"WorkbookSizeBeyondTheFile", patched(lo, entry(1) + 120, le32(static_cast<std::uint32_t>(lo.size() + 1))),
         Content::Oversized},
        {"MiniStreamBeyondTheFile",
         patched(renamed(renamed(lo, 1, "Xorkbook"), 2, "Workbook"), entry(0) + 120, le32(0x7FFFFFF0)),
         Content::Broken},
        {"MiniFatChainLoops", patched(renamed(renamed(lo, 1, "Xorkbook"), 2, "Workbook"), fatEntry(31), le32(31)),
         Content::Broken},
        {"MiniChainBeyondTheMiniStream",
         patched(renamed(renamed(lo, 1, "Xorkbook"), 2, "Workbook"), 512 * 32, le32(100)), Content::Broken},
        {"DifatChainLoops", patched(patched(large, 44, le32(124 + 127)), difatNext, le32(difat)), Content::Broken},
        {"DifatChainEndsEarly", patched(large, 44, le32(124 + 127)), Content::Broken},
        {"NoWorkbookStream", renamed(lo, 1, "Xorkbook"), Content::NoWorkbook},
        {"EncryptedPackage", renamed(renamed(lo, 1, "EncryptionInfo"), 2, "EncryptedPackage"), Content::Encrypted},
    };
}

class Damaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, GivesItsOutcomeAndNoStream) {
    const DamageCase& c = GetParam();
    WorkbookStream read = readWorkbookStream(c.file);
    EXPECT_EQ(read.content, c.content);
    // No outcome other than Workbook may expose bytes, not even Oversized.
    EXPECT_TRUE(read.stream.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, Damaged, ::testing::ValuesIn(damageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& instance) { return instance.param.name; });

} // namespace
} // namespace spreadsheet::ole
