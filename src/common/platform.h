#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The few services of the operating system that the core uses, behind one interface that is the
// same on every system: the rest of the core includes no system header. Paths are UTF-8 texts on
// every system (on Windows they are converted to UTF-16 for the wide-character API).
namespace common::platform {

// What went wrong with a file, in the categories the user's messages tell apart.
enum class FileError {
    None,
    DiskFull,     // no space left on the disk, a quota reached, a file too large for the file system
    NoPermission, // no permission to write in the folder or to read the file, a read-only disk
    NotFound,     // the file or its folder does not exist
    InUse,        // another program holds the file
    IsFolder,     // the path names a folder
    ReadOnly,     // the file to replace is marked read-only
    NameTaken,    // an exclusive creation met a file of that name
    Other,
};

// What a path names. A path that cannot be examined (a missing file, a folder without permission to
// look into) does not exist here.
struct FileStatus {
    bool exists = false;
    bool isDirectory = false;
    // Marked read-only: no write permission bit at all on POSIX (the mode bits decide, not the
    // process's access: root may write anything), the read-only attribute on Windows.
    bool isReadOnly = false;
    std::int64_t size = 0; // bytes, for a regular file
};
FileStatus fileStatus(const std::string& path);

// A file's bytes read whole into memory of their own. The memory is not cleared before the bytes are
// read into it: for a large workbook, clearing would write every page once more before the read does.
class FileBytes {
public:
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    friend FileError readWholeFile(const std::string& path, FileBytes& bytes);
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};

// Reads the whole regular file at `path` into `bytes`. A file that becomes shorter while it is read
// gives what is there. Returns FileError::None, or what went wrong (IsFolder for a folder); `bytes`
// is unspecified then.
FileError readWholeFile(const std::string& path, FileBytes& bytes);

// An open file: a file descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;

// The system calls that replaceFileAtomically makes; tests replace some of them to make a step
// fail. Each returns 0, or the system's error number of the failure (errno on POSIX, GetLastError()
// on Windows), which fileErrorOf puts into its category.
struct FileOperations {
    // Creates a new, empty file for writing; fails when a file of that name exists.
    int (*create)(const std::string& path, FileHandle& handle);
    // Writes up to `size` bytes (at least one on success) and tells in `written` how many.
    int (*write)(FileHandle handle, const char* data, std::size_t size, std::size_t& written);
    // Makes the file's content durable on the disk.
    int (*flush)(FileHandle handle);
    int (*close)(FileHandle handle);
    // Renames `from` to `to`, replacing a file of that name.
    int (*rename)(const std::string& from, const std::string& to);

    static const FileOperations& system();
};

// The category of a system error number returned by the FileOperations.
FileError fileErrorOf(int systemError);

// Replaces the file at `path` by one holding `bytes`, or creates it: the bytes go to a temporary
// file in the same folder, which is flushed to the disk and then renamed over `path`, so that a
// failure leaves an older file of that name as it was and no temporary file behind. The new file
// keeps the permissions of the file it replaces (POSIX), or has those of a new file. A file marked
// read-only is not replaced (ReadOnly), nor is a folder (IsFolder). Returns FileError::None or what
// went wrong; Other when no free temporary name was found.
FileError replaceFileAtomically(const std::string& path, std::string_view bytes,
                                const FileOperations& operations = FileOperations::system());

// Fills the new, empty file at the UTF-8 path `temporary` by name, for replaceFileAtomicallyWith;
// returns FileError::None or what went wrong.
using FileWriter = std::function<FileError(const std::string& temporary)>;

// As replaceFileAtomically, for a file that another writer makes by name (a library that opens the
// file itself): `write` fills a new, empty file that is created under a temporary name of ASCII
// characters in the folder of `path`; the file is then flushed to the disk (opened again for that)
// and renamed over `path`. The checks of the older file and the permissions and attributes it
// passes on are those of replaceFileAtomically. A failure, or an exception from `write` (which
// passes on), leaves an older file as it was and no temporary file behind.
FileError replaceFileAtomicallyWith(const std::string& path, const FileWriter& write,
                                    const FileOperations& operations = FileOperations::system());

// The category of an error number of the C library's file functions (errno after fopen, fwrite,
// fclose): on Windows these are not the system's error numbers that fileErrorOf takes.
FileError fileErrorOfErrno(int error);

// The UTF-8 path as the C library's narrow file functions (fopen, open, stat) take it. On POSIX that
// is the path itself. On Windows they read it in the ANSI code page, in which a Chinese name may
// have no spelling: a path it cannot spell exactly is spelt with the short (8.3) names of its
// folders and file, where the file system has them, which takes an existing path. Nothing when the
// path cannot be spelt either way.
std::optional<std::string> narrowPath(const std::string& path);

// While it lives, the calling thread's C library writes and reads numbers with a full stop as the
// decimal separator (those of the "C" locale), whatever locale the program has set: Qt sets the
// user's on Unix, under which printf("%g") may write "3,5", as a library writing a file with it then
// would.
class ClassicNumbers {
public:
    ClassicNumbers();
    ~ClassicNumbers();
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    struct Saved; // the thread's locale before
    std::unique_ptr<Saved> m_saved;
};

// True when the stream is connected to a terminal (a console window on Windows).
bool isTerminal(std::FILE* stream);

// A UTF-8 path as the standard library's path, and such a path as UTF-8 text. On Windows a path is
// UTF-16 inside, and std::filesystem::path's std::string conversions use the ANSI code page, in
// which a Chinese name may have no spelling at all; these two never lose a character.
std::filesystem::path pathOf(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

// The arguments of a console program after its name, as UTF-8. On Windows `argv` holds them in the
// ANSI code page, so they are taken from the wide command line instead, and the console is set to
// show UTF-8 output.
std::vector<std::string> commandLineArguments(int argc, char** argv);

} // namespace common::platform
