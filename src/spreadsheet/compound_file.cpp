#include "compound_file.h"

#include "biff_records.h"
#include "common/text.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace spreadsheet::ole {

namespace {

void ignoreMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void initialiseGsf() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // libgsf reports damaged compound files on standard error besides returning its error;
        // the reader's refusal says it to the user instead.
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"}) {
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), ignoreMessage, nullptr);
        }
    });
}

struct ObjectUnref {
    void operator()(void* object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// Compound files smaller than this threshold keep their streams in the mini stream; workbook
// streams are padded up to it so that every reader finds the workbook in regular sectors, where
// Excel itself always has it.
constexpr std::size_t kMiniStreamCutoff = 4096;

bool isWorkbookName(std::string_view name, bool bookToo) {
    return common::equalsIgnoringCase(name, "Workbook") || (bookToo && common::equalsIgnoringCase(name, "Book"));
}

// The compound file's own directory, read from the bytes. libgsf leaves out a stream whose size is
// larger than the file, together with the entries below it in the directory's tree, so a workbook
// stream of such a size looks absent; this finds it. Every read is bounded by the file, and every
// chain and tree walk by the number of sectors or entries, so damaged structures end the search.
class RawDirectory {
public:
    explicit RawDirectory(std::string_view file) : m_file(file) {
        if (m_file.size() < kHeaderSize) {
            return;
        }
        unsigned shift = u16(30);
        if (shift != 9 && shift != 12) {
            return;
        }
        m_sectorSize = std::size_t{1} << shift;
        std::size_t sectors = m_file.size() / m_sectorSize;
        std::uint32_t sector = u32(48);
        for (std::size_t steps = 0; sector < kMaxSector && steps <= sectors; ++steps) {
            if (!sectorInFile(sector)) {
                m_directory.clear();
                return;
            }
            m_directory.push_back(sector);
            sector = fatEntry(sector);
        }
    }

    // The size the directory gives the root storage's workbook stream ("Workbook", or "Book"),
    // when the directory names one.
    std::optional<std::uint32_t> workbookSize() const {
        std::size_t entries = m_directory.size() * (m_sectorSize / kEntrySize);
        if (entries == 0) {
            return std::nullopt;
        }
        std::vector<bool> seen(entries, false);
        std::vector<std::uint32_t> pending{field32(0, 76)}; // the root entry's child: the tree of its entries
        std::optional<std::uint32_t> book;
        while (!pending.empty()) {
            std::uint32_t entry = pending.back();
            pending.pop_back();
            if (entry >= entries || seen[entry]) {
                continue;
            }
            seen[entry] = true;
            pending.push_back(field32(entry, 68)); // left sibling
            pending.push_back(field32(entry, 72)); // right sibling
            if (entryByte(entry, 66) != kStreamEntry) {
                continue;
            }
            std::string name = asciiName(entry);
            if (isWorkbookName(name, false)) {
                return field32(entry, 120);
            }
            if (isWorkbookName(name, true)) {
                book = field32(entry, 120);
            }
        }
        return book;
    }

private:
    static constexpr std::size_t kHeaderSize = 512;
    static constexpr std::size_t kEntrySize = 128;
    static constexpr std::uint32_t kMaxSector = 0xFFFFFFFA; // larger numbers mark chain ends and the like
    static constexpr unsigned kStreamEntry = 2;
    static constexpr std::size_t kHeaderFatSectors = 109;

    unsigned byteAt(std::size_t at) const { return static_cast<unsigned char>(m_file[at]); }
    unsigned u16(std::size_t at) const { return byteAt(at) | (byteAt(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    bool sectorInFile(std::uint32_t sector) const {
        return (static_cast<std::uint64_t>(sector) + 2) * m_sectorSize <= m_file.size();
    }
    std::size_t sectorStart(std::uint32_t sector) const {
        return (static_cast<std::size_t>(sector) + 1) * m_sectorSize;
    }

    // The FAT's entry for `sector`: the next sector of its chain; kMaxSector when unreadable.
    std::uint32_t fatEntry(std::uint32_t sector) const {
        std::size_t perSector = m_sectorSize / 4;
        std::size_t index = sector / perSector;
        std::uint32_t fatSector = kMaxSector;
        if (index < kHeaderFatSectors) {
            fatSector = u32(76 + 4 * index);
        } else {
            // The further FAT sectors are listed in a chain of DIFAT sectors, each ending in the
            // number of the next.
            index -= kHeaderFatSectors;
            std::uint32_t difat = u32(68);
            std::size_t steps = 0;
            while (index >= perSector - 1 && difat < kMaxSector && sectorInFile(difat) &&
                   steps++ <= m_file.size() / m_sectorSize) {
                difat = u32(sectorStart(difat) + m_sectorSize - 4);
                index -= perSector - 1;
            }
            if (index >= perSector - 1 || difat >= kMaxSector || !sectorInFile(difat)) {
                return kMaxSector;
            }
            fatSector = u32(sectorStart(difat) + 4 * index);
        }
        if (fatSector >= kMaxSector || !sectorInFile(fatSector)) {
            return kMaxSector;
        }
        return u32(sectorStart(fatSector) + 4 * (sector % perSector));
    }

    std::size_t entryStart(std::uint32_t entry) const {
        std::size_t perSector = m_sectorSize / kEntrySize;
        return sectorStart(m_directory[entry / perSector]) + (entry % perSector) * kEntrySize;
    }
    unsigned entryByte(std::uint32_t entry, std::size_t at) const { return byteAt(entryStart(entry) + at); }
    std::uint32_t field32(std::uint32_t entry, std::size_t at) const { return u32(entryStart(entry) + at); }
    // The entry's name when it is plain ASCII (the names looked for are); otherwise empty.
    std::string asciiName(std::uint32_t entry) const {
        std::size_t bytes = u16(entryStart(entry) + 64);
        std::string name;
        for (std::size_t i = 0; i + 3 < bytes && i + 1 < 64; i += 2) { // the length counts the final 0
            unsigned unit = u16(entryStart(entry) + i);
            if (unit == 0 || unit >= 0x80) {
                return "";
            }
            name.push_back(static_cast<char>(unit));
        }
        return name;
    }

    std::string_view m_file;
    std::size_t m_sectorSize = 0;
    std::vector<std::uint32_t> m_directory; // the directory's sectors in order
};

} // namespace

bool hasSignature(std::string_view file) {
    static constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return file.size() >= sizeof kSignature && std::memcmp(file.data(), kSignature, sizeof kSignature) == 0;
}

WorkbookStream readWorkbookStream(std::string_view file) {
    initialiseGsf();
    WorkbookStream result;
    GObjectPtr<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()), static_cast<gsf_off_t>(file.size()), FALSE));
    if (!input) {
        return result;
    }
    GError* rawError = nullptr;
    GObjectPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &rawError));
    std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!root) {
        return result;
    }
    int children = gsf_infile_num_children(root.get());
    int workbook = -1;
    bool encryptedPackage = false;
    for (int i = 0; i < children; ++i) {
        const char* name = gsf_infile_name_by_index(root.get(), i);
        if (name == nullptr) {
            continue;
        }
        if (isWorkbookName(name, workbook < 0)) {
            workbook = i;
        } else if (common::equalsIgnoringCase(name, "EncryptedPackage") ||
                   common::equalsIgnoringCase(name, "EncryptionInfo")) {
            encryptedPackage = true;
        }
    }
    if (workbook < 0) {
        if (std::optional<std::uint32_t> size = RawDirectory(file).workbookSize()) {
            // libgsf left out a workbook stream that the directory names: the file is damaged.
            result.content = *size > file.size() ? Content::Oversized : Content::Broken;
            return result;
        }
        result.content = encryptedPackage ? Content::Encrypted : Content::NoWorkbook;
        return result;
    }
    GObjectPtr<GsfInput> stream(gsf_infile_child_by_index(root.get(), workbook));
    if (!stream) {
        return result;
    }
    gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0) {
        return result;
    }
    if (static_cast<std::size_t>(size) > file.size()) {
        result.content = Content::Oversized;
        return result;
    }
    result.stream.resize(static_cast<std::size_t>(size));
    if (size > 0 && gsf_input_read(stream.get(), static_cast<std::size_t>(size),
                                   reinterpret_cast<guint8*>(result.stream.data())) == nullptr) {
        result.stream.clear();
        return result;
    }
    result.content = Content::Workbook;
    return result;
}

std::string writeWorkbookFile(std::string_view stream) {
    if (stream.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw biff::FieldOverflow(); // a directory entry gives a stream's size in 32 bits
    }
    initialiseGsf();
    GObjectPtr<GsfOutput> sink(gsf_output_memory_new());
    GObjectPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    if (!root) {
        throw std::runtime_error("gsf_outfile_msole_new failed");
    }
    GObjectPtr<GsfOutput> child(gsf_outfile_new_child(root.get(), "Workbook", FALSE));
    if (!child) {
        throw std::runtime_error("gsf_outfile_new_child failed");
    }
    bool written = gsf_output_write(child.get(), stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    if (written && stream.size() < kMiniStreamCutoff) {
        std::string padding(kMiniStreamCutoff - stream.size(), '\0');
        written = gsf_output_write(child.get(), padding.size(), reinterpret_cast<const guint8*>(padding.data()));
    }
    written = gsf_output_close(child.get()) && written;
    written = gsf_output_close(GSF_OUTPUT(root.get())) && written;
    if (!gsf_output_is_closed(sink.get())) {
        written = gsf_output_close(sink.get()) && written;
    }
    if (!written) {
        throw std::runtime_error("writing the compound file failed");
    }
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    gsf_off_t size = gsf_output_size(sink.get());
    if (bytes == nullptr || size <= 0) {
        throw std::runtime_error("the compound file is empty");
    }
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

} // namespace spreadsheet::ole
