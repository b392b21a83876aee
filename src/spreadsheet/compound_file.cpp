#include "compound_file.h"

#include "biff_records.h"
#include "common/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace spreadsheet::ole {

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kMiniSectorSize = 64;
// Streams smaller than this live in the mini stream; workbook streams are padded up to it when
// written so that every reader finds the workbook in regular sectors, where Excel itself has it.
constexpr std::size_t kMiniStreamCutoff = 4096;

constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

constexpr unsigned kStreamEntry = 2;
constexpr unsigned kRootEntry = 5;

constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool isWorkbookName(std::string_view name, bool bookToo) {
    return common::equalsIgnoringCase(name, "Workbook") || (bookToo && common::equalsIgnoringCase(name, "Book"));
}

unsigned byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}
unsigned u16(std::string_view bytes, std::size_t at) {
    return byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8);
}
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) | (static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16);
}

// A structure of the compound file that cannot be followed: ends the read as Broken.
struct Damaged {};

// The compound file's header, FAT and directory, read from the bytes. Every read is bounded by
// the file and every chain by its number of sectors, so damaged structures end in Damaged, never
// in a read beyond the file, an endless walk or an allocation larger than the file.
class CompoundFile {
public:
    struct Entry {
        std::string name; // the ASCII name; empty for any other name
        unsigned type = 0;
        std::uint32_t start = kEndOfChain;
        std::uint32_t size = 0;
    };

    explicit CompoundFile(std::string_view file) : m_file(file) {
        if (m_file.size() < kHeaderSize || u16(m_file, 28) != 0xFFFE) {
            throw Damaged();
        }
        unsigned version = u16(m_file, 26);
        unsigned shift = u16(m_file, 30);
        if (!((version == 3 && shift == 9) || (version == 4 && shift == 12)) || u16(m_file, 32) != 6 ||
            u32(m_file, 56) != kMiniStreamCutoff) {
            throw Damaged();
        }
        m_sectorSize = std::size_t{1} << shift;
        // A last sector cut short still counts: the reads check that the bytes they need are there.
        m_sectorCount = m_file.size() <= m_sectorSize ? 0 : (m_file.size() - m_sectorSize - 1) / m_sectorSize + 1;
        readFat();
        m_directory = chain(u32(m_file, 48));
        readRoot();
    }

    // The root storage's stream entries (the root's children), each once, in tree order.
    std::vector<Entry> rootStreams() const {
        std::size_t entries = m_directory.size() * (m_sectorSize / kEntrySize);
        std::vector<bool> seen(entries, false);
        std::vector<Entry> streams;
        std::vector<std::uint32_t> pending{u32(m_file, entryStart(0) + 76)};
        while (!pending.empty()) {
            std::uint32_t entry = pending.back();
            pending.pop_back();
            if (entry == kNoEntry) {
                continue;
            }
            if (entry >= entries || seen[entry]) {
                throw Damaged(); // a sibling beyond the directory, or a tree that loops
            }
            seen[entry] = true;
            std::size_t at = entryStart(entry);
            pending.push_back(u32(m_file, at + 72)); // right sibling
            pending.push_back(u32(m_file, at + 68)); // left sibling
            if (byteAt(m_file, at + 66) == kStreamEntry) {
                streams.push_back(entryAt(entry));
            }
        }
        return streams;
    }

    // The stream's bytes, through `result`; Damaged when its chain is shorter than its size or leaves
    // the file. A regular stream whose sectors follow each other in the file is viewed, not copied.
    void read(const Entry& entry, WorkbookStream& result) const {
        std::vector<char>& gathered = result.gathered;
        gathered.clear();
        if (entry.size < kMiniStreamCutoff) {
            std::string mini = miniStream();
            gathered.reserve(entry.size);
            for (std::uint32_t sector :
                 chain(entry.start, miniFat(), mini.size() / kMiniSectorSize, entry.size, kMiniSectorSize)) {
                std::size_t count = std::min<std::size_t>(kMiniSectorSize, entry.size - gathered.size());
                const char* from = mini.data() + sector * kMiniSectorSize;
                gathered.insert(gathered.end(), from, from + count);
            }
            result.stream = std::string_view(gathered.data(), gathered.size());
            return;
        }
        const std::vector<std::uint32_t> sectors = chain(entry.start, m_fat, m_sectorCount, entry.size, m_sectorSize);
        bool consecutive = true;
        for (std::size_t i = 1; i < sectors.size() && consecutive; ++i) {
            consecutive = sectors[i] == sectors[i - 1] + 1;
        }
        if (consecutive && !sectors.empty()) {
            const std::size_t start = sectorStart(sectors.front());
            if (start + entry.size > m_file.size()) {
                throw Damaged();
            }
            result.stream = m_file.substr(start, entry.size);
            return;
        }
        gathered.reserve(entry.size);
        std::size_t left = entry.size;
        for (std::uint32_t sector : sectors) {
            std::size_t count = std::min(m_sectorSize, left);
            if (sectorStart(sector) + count > m_file.size()) {
                throw Damaged();
            }
            const char* from = m_file.data() + sectorStart(sector);
            gathered.insert(gathered.end(), from, from + count);
            left -= count;
        }
        result.stream = std::string_view(gathered.data(), gathered.size());
    }

private:
    std::size_t sectorStart(std::uint32_t sector) const {
        return (static_cast<std::size_t>(sector) + 1) * m_sectorSize;
    }
    // The start of a whole sector of structure (FAT, DIFAT, directory) in the file.
    std::size_t wholeSector(std::uint32_t sector) const {
        if (sector >= m_sectorCount || sectorStart(sector) + m_sectorSize > m_file.size()) {
            throw Damaged();
        }
        return sectorStart(sector);
    }

    void readFat() {
        std::uint32_t fatSectors = u32(m_file, 44);
        if (fatSectors > m_sectorCount) {
            throw Damaged();
        }
        std::vector<std::uint32_t> sectors;
        for (std::size_t i = 0; i < kHeaderDifatEntries && sectors.size() < fatSectors; ++i) {
            sectors.push_back(u32(m_file, 76 + 4 * i));
        }
        // The further FAT sectors are listed in a chain of DIFAT sectors, each ending in the number
        // of the next.
        std::uint32_t difat = u32(m_file, 68);
        std::size_t perSector = m_sectorSize / 4;
        std::vector<bool> visited(m_sectorCount, false);
        while (sectors.size() < fatSectors) {
            std::size_t at = wholeSector(difat);
            if (visited[difat]) {
                throw Damaged();
            }
            visited[difat] = true;
            for (std::size_t i = 0; i + 1 < perSector && sectors.size() < fatSectors; ++i) {
                sectors.push_back(u32(m_file, at + 4 * i));
            }
            difat = u32(m_file, at + m_sectorSize - 4);
        }
        m_fat.reserve(sectors.size() * perSector);
        for (std::uint32_t sector : sectors) {
            std::size_t at = wholeSector(sector);
            for (std::size_t i = 0; i < perSector; ++i) {
                m_fat.push_back(u32(m_file, at + 4 * i));
            }
        }
    }

    // The sectors of the chain from `start` through `fat` among `limit` sectors: to its end, or as
    // many as `bytes` bytes take when given. Damaged for a sector beyond `limit`, a chain that
    // loops, or one that ends before `bytes`.
    static std::vector<std::uint32_t> chain(std::uint32_t start, const std::vector<std::uint32_t>& fat,
                                            std::size_t limit, std::optional<std::size_t> bytes,
                                            std::size_t sectorSize) {
        std::vector<std::uint32_t> sectors;
        std::size_t wanted = bytes ? (*bytes + sectorSize - 1) / sectorSize : std::numeric_limits<std::size_t>::max();
        if (bytes && wanted > limit) {
            throw Damaged();
        }
        std::vector<bool> visited(limit, false);
        std::uint32_t sector = start;
        while (sectors.size() < wanted && sector != kEndOfChain) {
            // A sector visited twice makes the chain a loop.
            if (sector >= limit || sector >= fat.size() || visited[sector]) {
                throw Damaged();
            }
            visited[sector] = true;
            sectors.push_back(sector);
            sector = fat[sector];
        }
        if (bytes && sectors.size() < wanted) {
            throw Damaged();
        }
        return sectors;
    }
    std::vector<std::uint32_t> chain(std::uint32_t start) const {
        std::vector<std::uint32_t> sectors = chain(start, m_fat, m_sectorCount, std::nullopt, m_sectorSize);
        if (sectors.empty()) {
            throw Damaged();
        }
        return sectors;
    }

    // Appends `size` bytes from the sectors to `out`; Damaged when the file ends before them.
    void appendChain(std::string& out, const std::vector<std::uint32_t>& sectors, std::size_t size) const {
        std::size_t end = out.size() + size;
        for (std::uint32_t sector : sectors) {
            std::size_t count = std::min(m_sectorSize, end - out.size());
            if (sectorStart(sector) + count > m_file.size()) {
                throw Damaged();
            }
            out.append(m_file.substr(sectorStart(sector), count));
        }
    }

    std::size_t entryStart(std::uint32_t entry) const {
        std::size_t perSector = m_sectorSize / kEntrySize;
        return wholeSector(m_directory[entry / perSector]) + (entry % perSector) * kEntrySize;
    }

    Entry entryAt(std::uint32_t index) const {
        std::size_t at = entryStart(index);
        Entry entry;
        entry.type = byteAt(m_file, at + 66);
        entry.start = u32(m_file, at + 116);
        entry.size = u32(m_file, at + 120); // version 4 adds 32 high bits, which a workbook never needs
        // The name's length counts bytes, the final 0 included.
        std::size_t bytes = std::min<std::size_t>(u16(m_file, at + 64), 64);
        for (std::size_t i = 0; i + 3 < bytes; i += 2) {
            unsigned unit = u16(m_file, at + i);
            if (unit == 0 || unit >= 0x80) {
                entry.name.clear();
                break;
            }
            entry.name.push_back(static_cast<char>(unit));
        }
        return entry;
    }

    void readRoot() {
        m_root = entryAt(0);
        if (m_root.type != kRootEntry) {
            throw Damaged();
        }
    }

    // The mini stream: the root entry's stream, holding the streams below the cutoff in 64-byte
    // sectors.
    std::string miniStream() const {
        if (m_root.size > m_file.size()) {
            throw Damaged();
        }
        std::string mini;
        mini.reserve(m_root.size);
        appendChain(mini, chain(m_root.start, m_fat, m_sectorCount, m_root.size, m_sectorSize), m_root.size);
        return mini;
    }

    std::vector<std::uint32_t> miniFat() const {
        std::uint32_t start = u32(m_file, 60);
        std::vector<std::uint32_t> entries;
        if (start == kEndOfChain) {
            return entries;
        }
        std::vector<std::uint32_t> sectors = chain(start, m_fat, m_sectorCount, std::nullopt, m_sectorSize);
        entries.reserve(sectors.size() * (m_sectorSize / 4));
        for (std::uint32_t sector : sectors) {
            std::size_t at = wholeSector(sector);
            for (std::size_t i = 0; i < m_sectorSize / 4; ++i) {
                entries.push_back(u32(m_file, at + 4 * i));
            }
        }
        return entries;
    }

    std::string_view m_file;
    std::size_t m_sectorSize = 0;
    std::size_t m_sectorCount = 0; // the sectors after the header, the last one possibly cut short
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_directory; // the directory's sectors in order
    Entry m_root;
};

void putU16(std::string& out, std::size_t at, unsigned value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
void putU32(std::string& out, std::size_t at, std::uint32_t value) {
    putU16(out, at, value & 0xFFFF);
    putU16(out, at + 2, value >> 16);
}

// A directory entry of a version 3 file: its name, type, colour black, no siblings, `child`, and
// zero CLSID, state bits and timestamps.
void putEntry(std::string& out, std::size_t at, std::u16string_view name, unsigned type, std::uint32_t child,
              std::uint32_t start, std::uint32_t size) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        putU16(out, at + 2 * i, name[i]);
    }
    putU16(out, at + 64, static_cast<unsigned>(2 * (name.size() + 1)));
    out[at + 66] = static_cast<char>(type);
    out[at + 67] = 1; // black
    putU32(out, at + 68, kNoEntry);
    putU32(out, at + 72, kNoEntry);
    putU32(out, at + 76, child);
    putU32(out, at + 116, start);
    putU32(out, at + 120, size);
}

} // namespace

bool hasSignature(std::string_view file) {
    return file.size() >= sizeof kSignature && std::memcmp(file.data(), kSignature, sizeof kSignature) == 0;
}

WorkbookStream readWorkbookStream(std::string_view file) {
    WorkbookStream result;
    try {
        CompoundFile compound(file);
        std::optional<CompoundFile::Entry> workbook;
        bool encryptedPackage = false;
        for (const CompoundFile::Entry& entry : compound.rootStreams()) {
            if (isWorkbookName(entry.name, !workbook)) {
                workbook = entry; // "Workbook" wins over "Book"
            } else if (common::equalsIgnoringCase(entry.name, "EncryptedPackage") ||
                       common::equalsIgnoringCase(entry.name, "EncryptionInfo")) {
                encryptedPackage = true;
            }
        }
        if (!workbook) {
            result.content = encryptedPackage ? Content::Encrypted : Content::NoWorkbook;
            return result;
        }
        if (workbook->size > file.size()) {
            result.content = Content::Oversized;
            return result;
        }
        compound.read(*workbook, result);
        result.content = Content::Workbook;
    } catch (const Damaged&) {
        result.stream = {};
        result.gathered.clear();
        result.content = Content::Broken;
    }
    return result;
}

// The layout is the one the program has always written: the header, the stream's sectors from
// sector 0, one directory sector (the root entry and the Workbook entry), the FAT sectors, and,
// for more than 109 FAT sectors, the DIFAT sectors listing the rest. No mini stream: the stream is
// padded to the cutoff.
std::string writeWorkbookFile(std::string_view stream) {
    if (stream.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw biff::FieldOverflow(); // a directory entry gives a stream's size in 32 bits
    }
    constexpr std::size_t kSectorSize = 512;
    constexpr std::size_t kPerSector = kSectorSize / 4;
    std::size_t size = std::max(stream.size(), kMiniStreamCutoff);
    std::size_t streamSectors = (size + kSectorSize - 1) / kSectorSize;
    std::size_t directorySector = streamSectors;
    // The FAT covers every sector, its own and the DIFAT's included: grow both until they do.
    std::size_t fatSectors = 0;
    std::size_t difatSectors = 0;
    for (;;) {
        std::size_t total = streamSectors + 1 + fatSectors + difatSectors;
        std::size_t fat = (total + kPerSector - 1) / kPerSector;
        std::size_t difat =
            fat > kHeaderDifatEntries ? (fat - kHeaderDifatEntries + kPerSector - 2) / (kPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors) {
            break;
        }
        fatSectors = fat;
        difatSectors = difat;
    }
    std::size_t firstFat = directorySector + 1;
    std::size_t firstDifat = firstFat + fatSectors;
    std::size_t sectors = firstDifat + difatSectors;

    std::string out((sectors + 1) * kSectorSize, '\0');
    auto sectorStart = [](std::size_t sector) { return (sector + 1) * kSectorSize; };

    // The header.
    std::memcpy(out.data(), kSignature, sizeof kSignature);
    putU16(out, 24, 0x3E); // minor version
    putU16(out, 26, 3);    // major version: 512-byte sectors
    putU16(out, 28, 0xFFFE);
    putU16(out, 30, 9); // sector shift
    putU16(out, 32, 6); // mini sector shift
    putU32(out, 44, static_cast<std::uint32_t>(fatSectors));
    putU32(out, 48, static_cast<std::uint32_t>(directorySector));
    putU32(out, 56, kMiniStreamCutoff);
    putU32(out, 60, kEndOfChain); // no mini FAT
    putU32(out, 68, difatSectors == 0 ? kEndOfChain : static_cast<std::uint32_t>(firstDifat));
    putU32(out, 72, static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
        putU32(out, 76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(firstFat + i) : kFreeSector);
    }

    std::memcpy(out.data() + sectorStart(0), stream.data(), stream.size());

    std::size_t directory = sectorStart(directorySector);
    putEntry(out, directory, u"Root Entry", kRootEntry, 1, kEndOfChain, 0);
    putEntry(out, directory + kEntrySize, u"Workbook", kStreamEntry, kNoEntry, 0, static_cast<std::uint32_t>(size));

    // The FAT: the stream's chain, the directory's, the FAT's and DIFAT's own marks, the rest free.
    auto putFat = [&](std::size_t sector, std::uint32_t value) {
        putU32(out, sectorStart(firstFat + sector / kPerSector) + 4 * (sector % kPerSector), value);
    };
    for (std::size_t sector = 0; sector < fatSectors * kPerSector; ++sector) {
        std::uint32_t value = kFreeSector;
        if (sector + 1 < streamSectors) {
            value = static_cast<std::uint32_t>(sector + 1);
        } else if (sector + 1 == streamSectors || sector == directorySector) {
            value = kEndOfChain;
        } else if (sector >= firstFat && sector < firstDifat) {
            value = kFatSector;
        } else if (sector >= firstDifat && sector < sectors) {
            value = kDifatSector;
        }
        putFat(sector, value);
    }

    // The DIFAT sectors: the FAT sectors beyond the header's 109, each sector ending in the next's
    // number, the last in the end of the chain.
    for (std::size_t d = 0; d < difatSectors; ++d) {
        std::size_t at = sectorStart(firstDifat + d);
        for (std::size_t i = 0; i + 1 < kPerSector; ++i) {
            std::size_t fat = kHeaderDifatEntries + d * (kPerSector - 1) + i;
            putU32(out, at + 4 * i, fat < fatSectors ? static_cast<std::uint32_t>(firstFat + fat) : kFreeSector);
        }
        putU32(out, at + kSectorSize - 4,
               d + 1 < difatSectors ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEndOfChain);
    }
    return out;
}

} // namespace spreadsheet::ole
