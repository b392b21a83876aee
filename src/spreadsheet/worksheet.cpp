#include "worksheet.h"

#include "biff_reader.h"
#include "cell_store.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/platform.h"
#include "compound_file.h"
#include "csv_reader.h"
#include "xlsx_reader.h"

#if defined(__unix__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace spreadsheet {

Worksheet::Worksheet(std::unique_ptr<detail::CellStore> store) : m_store(std::move(store)) {}
Worksheet::Worksheet(Worksheet&&) noexcept = default;
Worksheet& Worksheet::operator=(Worksheet&&) noexcept = default;
Worksheet::~Worksheet() = default;

Worksheet Worksheet::openBytes(std::string_view bytes, const std::string& name) {
    auto store = std::make_unique<detail::CellStore>();
    // By content first: a zip is an Office Open XML package, a compound file an .xls (or an
    // encrypted package) whatever their names; other bytes in a file named .csv are comma-separated
    // text.
    if (xlsx::hasZipSignature(bytes)) {
        xlsx::readWorkbook(bytes, name, *store);
    } else if (csv::hasCsvExtension(name) && !ole::hasSignature(bytes)) {
        csv::readWorkbook(bytes, name, *store);
    } else {
        biff::readWorkbook(bytes, name, *store);
    }
    return Worksheet(std::move(store));
}

namespace {

#if defined(__unix__)
// A regular file's bytes mapped into memory for reading, for as long as this lives: the pages the
// system already holds for the file are used as they are, neither copied nor allocated again.
class MappedFile {
public:
    // False when the file cannot be mapped (not a regular file, an empty one, no such file...).
    bool map(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            const auto size = static_cast<std::size_t>(status.st_size);
            void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (at != MAP_FAILED) {
                m_bytes = std::string_view(static_cast<const char*>(at), size);
            }
        }
        ::close(fd);
        return !m_bytes.empty();
    }
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (!m_bytes.empty()) {
            ::munmap(const_cast<char*>(m_bytes.data()), m_bytes.size());
        }
    }
    std::string_view bytes() const { return m_bytes; }

private:
    std::string_view m_bytes;
};
#endif

} // namespace

Worksheet Worksheet::open(const std::string& path) {
#if defined(__unix__)
    MappedFile mapped;
    if (mapped.map(path)) {
        return openBytes(mapped.bytes(), path);
    }
#endif
    // Anything that cannot be mapped is read: a failure then has the same words on every system.
    std::string bytes;
    if (common::platform::readWholeFile(path, bytes) != common::platform::FileError::None) {
        throw common::Refusal(messages::workbookUnreadable(path));
    }
    return openBytes(bytes, path);
}

ReadCell Worksheet::cell(int row, int column) const {
    return m_store->cell(row, column);
}

void Worksheet::readRow(int row, int firstColumn, std::span<ReadCell> cells) const {
    m_store->readRow(row, firstColumn, cells);
}

bool Worksheet::readNumbers(int row, int firstColumn, std::span<double> numbers) const {
    return m_store->readNumbers(row, firstColumn, numbers);
}

std::string Worksheet::text(int row, int column) const {
    ReadCell read = cell(row, column);
    if (read.kind == ReadKind::Number) {
        return common::formatGeneral(read.number);
    }
    return std::string(read.text);
}

int Worksheet::lastRow() const {
    return m_store->lastRow();
}
int Worksheet::lastColumn() const {
    return m_store->lastColumn();
}
const std::string& Worksheet::name() const {
    return m_store->name();
}

} // namespace spreadsheet
