#include "platform.h"

#include <cerrno>
#include <clocale>
#include <new>
#include <random>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace common::platform {

namespace {

#ifdef _WIN32
// ---------------------------------------------------------------------------------------------
// Windows: the wide-character API, with the UTF-8 paths converted to UTF-16.

constexpr char kSeparators[] = "/\\";

// The path as UTF-16; empty for a path that is no valid UTF-8 (or is empty), which no call accepts.
std::wstring widePath(const std::string& path) {
    if (path.empty()) {
        return std::wstring();
    }
    int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

HANDLE handleOf(FileHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// A path that cannot be converted fails as a name the file system refuses.
constexpr int kBadPath = ERROR_INVALID_NAME;

// The file's attributes: on Windows a read-only file is one with the read-only attribute.
FileStatus statusOf(const std::string& path, std::uint32_t* attributes) {
    FileStatus status;
    std::wstring wide = widePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        return status;
    }
    status.exists = true;
    status.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.isReadOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    if (attributes != nullptr) {
        *attributes = data.dwFileAttributes;
    }
    return status;
}

int systemCreate(const std::string& path, FileHandle& handle) {
    std::wstring wide = widePath(path);
    if (wide.empty()) {
        return kBadPath;
    }
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    handle = reinterpret_cast<FileHandle>(file);
    return 0;
}

// Opens an existing file for writing, keeping its content.
int systemOpen(const std::string& path, FileHandle& handle) {
    std::wstring wide = widePath(path);
    if (wide.empty()) {
        return kBadPath;
    }
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    handle = reinterpret_cast<FileHandle>(file);
    return 0;
}

int systemWrite(FileHandle handle, const char* data, std::size_t size, std::size_t& written) {
    // WriteFile takes a 32-bit count: a larger write goes in parts.
    DWORD part = static_cast<DWORD>(size < (std::size_t{1} << 30) ? size : (std::size_t{1} << 30));
    DWORD done = 0;
    if (!WriteFile(handleOf(handle), data, part, &done, nullptr)) {
        return static_cast<int>(GetLastError());
    }
    written = done;
    return 0;
}

int systemFlush(FileHandle handle) {
    return FlushFileBuffers(handleOf(handle)) ? 0 : static_cast<int>(GetLastError());
}

int systemClose(FileHandle handle) {
    return CloseHandle(handleOf(handle)) ? 0 : static_cast<int>(GetLastError());
}

int systemRename(const std::string& from, const std::string& to) {
    std::wstring wideFrom = widePath(from);
    std::wstring wideTo = widePath(to);
    if (wideFrom.empty() || wideTo.empty()) {
        return kBadPath;
    }
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk, as the POSIX branch's
    // flush of the folder makes it.
    if (!MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // A file another program holds open (a report open in Excel) refuses the replacement as
        // "access denied", the same error as a folder without write permission. Opening it for
        // deletion with no sharing tells them apart: that fails with a sharing violation only when
        // another program has it open.
        if (error == ERROR_ACCESS_DENIED) {
            HANDLE target =
                CreateFileW(wideTo.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (target == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_SHARING_VIOLATION) {
                    return ERROR_SHARING_VIOLATION;
                }
            } else {
                CloseHandle(target);
            }
        }
        return static_cast<int>(error);
    }
    return 0;
}

void removeFile(const std::string& path) {
    std::wstring wide = widePath(path);
    if (!wide.empty()) {
        DeleteFileW(wide.c_str());
    }
}

// The replacement gets the attributes of the file it replaces (hidden, archive, ...) once it is
// closed; its access rights come from the folder, as those of the replaced file did.
void keepPermissions(FileHandle, std::uint32_t) {}
void keepAttributes(const std::string& temporary, std::uint32_t attributes) {
    std::wstring wide = widePath(temporary);
    DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!wide.empty() && kept != 0) {
        SetFileAttributesW(wide.c_str(), kept);
    }
}

// MOVEFILE_WRITE_THROUGH has made the rename durable.
void syncFolderOf(const std::string&) {}

#else
// ---------------------------------------------------------------------------------------------
// POSIX.

constexpr char kSeparators[] = "/";

// The file's permission bits go into `permissions`.
FileStatus statusOf(const std::string& path, std::uint32_t* permissions) {
    FileStatus status;
    struct stat data {};
    if (::stat(path.c_str(), &data) != 0) {
        return status;
    }
    status.exists = true;
    status.isDirectory = S_ISDIR(data.st_mode);
    status.isReadOnly = (data.st_mode & 0222) == 0;
    status.size = static_cast<std::int64_t>(data.st_size);
    if (permissions != nullptr) {
        *permissions = static_cast<std::uint32_t>(data.st_mode & 07777);
    }
    return status;
}

int systemCreate(const std::string& path, FileHandle& handle) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    handle = fd;
    return 0;
}

// Opens an existing file for writing, keeping its content.
int systemOpen(const std::string& path, FileHandle& handle) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    handle = fd;
    return 0;
}

int systemWrite(FileHandle handle, const char* data, std::size_t size, std::size_t& written) {
    for (;;) {
        ssize_t done = ::write(static_cast<int>(handle), data, size);
        if (done >= 0) {
            written = static_cast<std::size_t>(done);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int systemFlush(FileHandle handle) {
    return ::fsync(static_cast<int>(handle)) == 0 ? 0 : errno;
}

int systemClose(FileHandle handle) {
    return ::close(static_cast<int>(handle)) == 0 ? 0 : errno;
}

int systemRename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

void keepPermissions(FileHandle handle, std::uint32_t permissions) {
    ::fchmod(static_cast<int>(handle), static_cast<mode_t>(permissions));
}
void keepAttributes(const std::string&, std::uint32_t) {}

// Makes the rename itself durable; a failure here no longer loses data.
void syncFolderOf(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

// The folder part of a path: empty for a bare file name, the separator itself for a file in the root.
std::string folderOf(const std::string& path) {
    std::size_t separator = path.find_last_of(kSeparators);
    if (separator == std::string::npos) {
        return std::string();
    }
    return path.substr(0, separator == 0 ? 1 : separator);
}

// A short name in the target's folder, whatever the length of the target's own name: a name built
// from the target's would pass the file system's limit of 255 bytes for targets near it.
std::string temporaryName(const std::string& folder) {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".~score";
    for (int i = 0; i < 8; ++i) {
        name += digits[generator() % 36];
    }
    name += ".tmp";
    if (folder.empty()) {
        return name;
    }
    bool endsWithSeparator = std::string_view(kSeparators).find(folder.back()) != std::string_view::npos;
    return endsWithSeparator ? folder + name : folder + "/" + name;
}

} // namespace

FileStatus fileStatus(const std::string& path) {
    return statusOf(path, nullptr);
}

#ifdef _WIN32

FileError fileErrorOf(int systemError) {
    switch (static_cast<DWORD>(systemError)) {
    case ERROR_SUCCESS:
        return FileError::None;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return FileError::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
        return FileError::NoPermission;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return FileError::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return FileError::InUse;
    case ERROR_DIRECTORY:
        return FileError::IsFolder;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return FileError::NameTaken;
    default:
        return FileError::Other;
    }
}

FileError readWholeFile(const std::string& path, FileBytes& bytes) {
    std::wstring wide = widePath(path);
    if (wide.empty()) {
        return FileError::NotFound;
    }
    // Others may go on reading and writing the file, as they may on POSIX.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // Opening a folder is refused as access denied.
        return statusOf(path, nullptr).isDirectory ? FileError::IsFolder : fileErrorOf(static_cast<int>(error));
    }
    FileError result = FileError::None;
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        result = FileError::Other;
    } else {
        const auto wanted = static_cast<std::size_t>(size.QuadPart);
        bytes.m_data = std::make_unique_for_overwrite<char[]>(wanted);
        std::size_t done = 0;
        while (done < wanted) {
            std::size_t left = wanted - done;
            DWORD part = static_cast<DWORD>(left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30));
            DWORD got = 0;
            if (!ReadFile(file, bytes.m_data.get() + done, part, &got, nullptr)) {
                result = fileErrorOf(static_cast<int>(GetLastError()));
                break;
            }
            if (got == 0) {
                break; // the file became shorter: read what is there
            }
            done += got;
        }
        bytes.m_size = done;
    }
    CloseHandle(file);
    return result;
}

bool isTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        const std::wstring argument(wide[i]);
        std::string utf8;
        if (!argument.empty()) {
            const int size = static_cast<int>(argument.size());
            const int length = WideCharToMultiByte(CP_UTF8, 0, argument.data(), size, nullptr, 0, nullptr, nullptr);
            utf8.resize(static_cast<std::size_t>(length > 0 ? length : 0));
            WideCharToMultiByte(CP_UTF8, 0, argument.data(), size, utf8.data(), length, nullptr, nullptr);
        }
        arguments.push_back(std::move(utf8));
    }
    LocalFree(wide);
    SetConsoleOutputCP(CP_UTF8);
    return arguments;
}

namespace {

// The UTF-16 text in the ANSI code page, when every character has an exact spelling there.
std::optional<std::string> inAnsiCodePage(const std::wstring& wide) {
    const UINT codePage = GetACP();
    // A UTF-8 ANSI code page (a setting of Windows 10 and later) spells every character and takes
    // neither flag.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultFlag = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefaultFlag);
    if (length <= 0 || usedDefault) {
        return std::nullopt;
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), size, narrow.data(), length, nullptr, usedDefaultFlag);
    if (usedDefault) {
        return std::nullopt;
    }
    return narrow;
}

} // namespace

std::optional<std::string> narrowPath(const std::string& path) {
    std::wstring wide = widePath(path);
    if (wide.empty()) {
        return std::nullopt;
    }
    if (std::optional<std::string> narrow = inAnsiCodePage(wide)) {
        return narrow;
    }
    const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring shortPath(length, L'\0');
    const DWORD written = GetShortPathNameW(wide.c_str(), shortPath.data(), length);
    if (written == 0 || written >= length) {
        return std::nullopt;
    }
    shortPath.resize(written);
    return inAnsiCodePage(shortPath);
}

FileError fileErrorOfErrno(int error) {
    switch (error) {
    case 0:
        return FileError::None;
    case ENOSPC:
    case EFBIG:
        return FileError::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EBUSY:
        return FileError::InUse;
    case EISDIR:
        return FileError::IsFolder;
    case EEXIST:
        return FileError::NameTaken;
    default:
        return FileError::Other;
    }
}

// The C runtime's locale is the process's unless a thread asks for its own.
struct ClassicNumbers::Saved {
    int threadSetting = 0;
    std::string numeric;
};

ClassicNumbers::ClassicNumbers() : m_saved(std::make_unique<Saved>()) {
    m_saved->threadSetting = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    m_saved->numeric = numeric != nullptr ? numeric : "C";
    std::setlocale(LC_NUMERIC, "C");
}

ClassicNumbers::~ClassicNumbers() {
    std::setlocale(LC_NUMERIC, m_saved->numeric.c_str());
    _configthreadlocale(m_saved->threadSetting);
}

#else

FileError fileErrorOf(int systemError) {
    switch (systemError) {
    case 0:
        return FileError::None;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileError::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EBUSY:
    case ETXTBSY:
        return FileError::InUse;
    case EISDIR:
        return FileError::IsFolder;
    case EEXIST:
        return FileError::NameTaken;
    default:
        return FileError::Other;
    }
}

FileError readWholeFile(const std::string& path, FileBytes& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fileErrorOf(errno);
    }
    FileError result = FileError::None;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        result = fileErrorOf(errno);
    } else if (!S_ISREG(status.st_mode)) {
        result = S_ISDIR(status.st_mode) ? FileError::IsFolder : FileError::Other;
    } else {
        const auto wanted = static_cast<std::size_t>(status.st_size);
        bytes.m_data = std::make_unique_for_overwrite<char[]>(wanted);
        std::size_t done = 0;
        while (done < wanted) {
            ssize_t got = ::read(fd, bytes.m_data.get() + done, wanted - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                result = fileErrorOf(errno);
                break;
            }
            if (got == 0) {
                break; // the file became shorter: read what is there
            }
            done += static_cast<std::size_t>(got);
        }
        bytes.m_size = done;
    }
    ::close(fd);
    return result;
}

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> narrowPath(const std::string& path) {
    return path;
}

FileError fileErrorOfErrno(int error) {
    return fileErrorOf(error); // the system's error numbers are errno's
}

// POSIX gives each thread a locale of its own to use (uselocale).
struct ClassicNumbers::Saved {
    locale_t previous = nullptr;
    locale_t classic = nullptr;
};

ClassicNumbers::ClassicNumbers() : m_saved(std::make_unique<Saved>()) {
    // The thread's locale with the numbers of "C": its other categories (the character set) stay.
    locale_t base = duplocale(uselocale(nullptr));
    if (base == nullptr) {
        throw std::bad_alloc();
    }
    locale_t classic = newlocale(LC_NUMERIC_MASK, "C", base);
    if (classic == nullptr) {
        freelocale(base);
        throw std::bad_alloc();
    }
    m_saved->classic = classic;
    m_saved->previous = uselocale(classic);
}

ClassicNumbers::~ClassicNumbers() {
    uselocale(m_saved->previous);
    freelocale(m_saved->classic);
}

#endif

std::filesystem::path pathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

const FileOperations& FileOperations::system() {
    static const FileOperations operations{systemCreate, systemWrite, systemFlush, systemClose, systemRename};
    return operations;
}

namespace {

// The older file that a replacement is to replace: whether there is one, and its permission bits
// (POSIX) or attributes (Windows), which the new file gets.
struct OlderFile {
    bool exists = false;
    std::uint32_t kept = 0;
};

// Whether `path` may be replaced.
FileError checkReplaceable(const std::string& path, OlderFile& older) {
    FileStatus existing = statusOf(path, &older.kept);
    older.exists = existing.exists;
    if (existing.exists && existing.isDirectory) {
        return FileError::IsFolder;
    }
    // The rename would replace a read-only file regardless of its mode (and fail on Windows); the
    // user marked it so to keep it.
    if (existing.exists && existing.isReadOnly) {
        return FileError::ReadOnly;
    }
    return FileError::None;
}

// A new, empty file under a free temporary name in `folder`, open for writing.
FileError createTemporary(const std::string& folder, const FileOperations& operations, std::string& temporary,
                          FileHandle& handle) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(folder);
        int error = operations.create(temporary, handle);
        if (error == 0) {
            return FileError::None;
        }
        if (fileErrorOf(error) != FileError::NameTaken) {
            return fileErrorOf(error);
        }
    }
    return FileError::Other;
}

// The temporary file of a replacement: removed (and closed while open) unless it has taken the
// target's place, also when an exception passes.
class Temporary {
public:
    Temporary(std::string path, FileHandle handle, const FileOperations& operations)
        : m_path(std::move(path)), m_handle(handle), m_operations(operations) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (m_open) {
            m_operations.close(m_handle);
        }
        if (!m_renamed) {
            removeFile(m_path);
        }
    }

    const std::string& path() const { return m_path; }
    FileHandle handle() const { return m_handle; }
    // Closes the file (a failed close leaves it closed too).
    FileError close() {
        m_open = false;
        return fileErrorOf(m_operations.close(m_handle));
    }
    FileError reopen() {
        if (int error = systemOpen(m_path, m_handle)) {
            return fileErrorOf(error);
        }
        m_open = true;
        return FileError::None;
    }
    // Flushes and closes the file, gives it the older file's attributes and renames it over `path`.
    FileError replace(const std::string& path, const OlderFile& older, const std::string& folder) {
        if (int error = m_operations.flush(m_handle)) {
            return fileErrorOf(error);
        }
        if (FileError error = close(); error != FileError::None) {
            return error;
        }
        if (older.exists) {
            keepAttributes(m_path, older.kept);
        }
        if (int error = m_operations.rename(m_path, path)) {
            return fileErrorOf(error);
        }
        m_renamed = true;
        syncFolderOf(folder);
        return FileError::None;
    }

private:
    std::string m_path;
    FileHandle m_handle;
    const FileOperations& m_operations;
    bool m_open = true;
    bool m_renamed = false;
};

} // namespace

FileError replaceFileAtomically(const std::string& path, std::string_view bytes, const FileOperations& operations) {
    OlderFile older;
    if (FileError error = checkReplaceable(path, older); error != FileError::None) {
        return error;
    }
    const std::string folder = folderOf(path);
    std::string name;
    FileHandle handle = 0;
    if (FileError error = createTemporary(folder, operations, name, handle); error != FileError::None) {
        return error;
    }
    Temporary temporary(name, handle, operations);
    if (older.exists) {
        keepPermissions(handle, older.kept);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t written = 0;
        if (int error = operations.write(handle, bytes.data() + done, bytes.size() - done, written)) {
            return fileErrorOf(error);
        }
        if (written == 0) {
            return FileError::DiskFull; // a write that makes no progress: the disk is full
        }
        done += written;
    }
    return temporary.replace(path, older, folder);
}

FileError replaceFileAtomicallyWith(const std::string& path, const FileWriter& write,
                                    const FileOperations& operations) {
    OlderFile older;
    if (FileError error = checkReplaceable(path, older); error != FileError::None) {
        return error;
    }
    const std::string folder = folderOf(path);
    std::string name;
    FileHandle handle = 0;
    if (FileError error = createTemporary(folder, operations, name, handle); error != FileError::None) {
        return error;
    }
    Temporary temporary(name, handle, operations);
    // The writer truncates the file it opens, which keeps these permissions.
    if (older.exists) {
        keepPermissions(handle, older.kept);
    }
    if (FileError error = temporary.close(); error != FileError::None) {
        return error;
    }
    if (FileError error = write(temporary.path()); error != FileError::None) {
        return error;
    }
    if (FileError error = temporary.reopen(); error != FileError::None) {
        return error;
    }
    return temporary.replace(path, older, folder);
}

} // namespace common::platform
