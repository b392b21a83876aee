/*
 * Tests the platform layer against real files in a temporary folder: reading whole files and their
 * status, UTF-8 paths that round-trip, command-line arguments, the two ways of replacing a file
 * atomically, the sorting of error numbers, the per-thread classic number format and terminal
 * detection. Failures of single steps are made by FileOperations tables that replaced() builds
 * from the system's, swapping in step functions that read the globals g_error, g_allowance and
 * g_creates. Each test sets those globals before it calls the replacement. After a success or a
 * failure, most replacement tests count the folder's entries to show that no temporary file stayed
 * behind.
 */
#include "platform.h"

#include "support/comma_locale.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace common::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Counts every entry, folders included, without recursing; tests compare it with the files and
// folders they made, so any extra entry is a temporary file left behind.
std::size_t filesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// --- Reading and status ---

TEST(ReadWholeFile, GivesEveryByte) {
    TempDir dir;
    // Bytes i * 7 % 251 give values that include NUL (i = 0 gives 0, i = 1 gives 7, i = 37 gives
    // 259 % 251 = 8), so a reader that stopped at a zero byte would fail the comparison.
    std::string content(200000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 7 % 251);
    }
    writeFile(dir.file("成绩.xls"), content);
    writeFile(dir.file("short"), "left over");
    // The same FileBytes is reused: the long read after the short one, and the empty one after
    // that, show that each read replaces the previous bytes and size entirely.
    FileBytes bytes;
    ASSERT_EQ(readWholeFile(dir.file("short"), bytes), FileError::None);
    EXPECT_EQ(bytes.view(), "left over");
    ASSERT_EQ(readWholeFile(dir.file("成绩.xls"), bytes), FileError::None);
    EXPECT_EQ(bytes.view(), content);
    writeFile(dir.file("empty"), "");
    ASSERT_EQ(readWholeFile(dir.file("empty"), bytes), FileError::None);
    EXPECT_EQ(bytes.view(), "");
}

TEST(ReadWholeFile, MissingFileAndFolder) {
    TempDir dir;
    FileBytes bytes;
    EXPECT_EQ(readWholeFile(dir.file("无此文件.xls"), bytes), FileError::NotFound);
    // A missing folder on the way also counts as NotFound, not as a separate category.
    EXPECT_EQ(readWholeFile(dir.file("无此文件夹/a.xls"), bytes), FileError::NotFound);
    EXPECT_EQ(readWholeFile(dir.path().string(), bytes), FileError::IsFolder);
}

TEST(FileStatus, TellsWhatAPathNames) {
    TempDir dir;
    writeFile(dir.file("a.xls"), "12345");
    FileStatus file = fileStatus(dir.file("a.xls"));
    EXPECT_TRUE(file.exists);
    EXPECT_FALSE(file.isDirectory);
    EXPECT_FALSE(file.isReadOnly);
    EXPECT_EQ(file.size, 5);
    FileStatus folder = fileStatus(dir.path().string());
    EXPECT_TRUE(folder.exists);
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_FALSE(fileStatus(dir.file("missing")).exists);
    // With no write bit left for anyone the mode bits alone mark the file read-only, whatever the
    // test process could still do.
    fs::permissions(pathOf(dir.file("a.xls")), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(fileStatus(dir.file("a.xls")).isReadOnly);
#ifdef _WIN32
    // One read-only attribute, which the owner's write permission clears.
    const fs::perms aWriteBit = fs::perms::owner_write;
#else
    const fs::perms aWriteBit = fs::perms::group_write; // any write bit counts
#endif
    // perm_options::add keeps the two read bits and sets the one write bit, so the single bit
    // alone must clear isReadOnly.
    fs::permissions(pathOf(dir.file("a.xls")), aWriteBit, fs::perm_options::add);
    EXPECT_FALSE(fileStatus(dir.file("a.xls")).isReadOnly);
}

// --- Paths ---

TEST(Paths, Utf8NamesReachTheFileSystemAndComeBackUnchanged) {
    TempDir dir;
    // The names mix Chinese characters, a space, Latin letters outside ASCII and plain ASCII, so
    // that both the UTF-16 conversion on Windows and the byte path on POSIX are exercised.
    for (const std::string name : {"成绩.xls", "初二 班级评估表.xls", "Ärger ½.xls", "a.xls"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        EXPECT_EQ(utf8Of(pathOf(path)), path);
        // The file name alone must also come back unchanged, not just the full path.
        EXPECT_EQ(utf8Of(pathOf(path).filename()), name);
        ASSERT_EQ(replaceFileAtomically(path, "x"), FileError::None);
        // The standard library finds the file under the name the platform layer wrote.
        EXPECT_TRUE(fs::exists(pathOf(path)));
        EXPECT_EQ(fs::file_size(pathOf(path)), 1u);
    }
    std::vector<std::string> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        listed.push_back(utf8Of(entry.path().filename()));
    }
    // Sorting compares UTF-8 bytes: "a" (0x61) before "Ä" (0xC3) before "初" (0xE5) before "成"
    // (0xE6). Exactly four names also shows that no temporary file was left.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.xls", "Ärger ½.xls", "初二 班级评估表.xls", "成绩.xls"}));
}

TEST(Paths, TheArgumentsAfterTheProgramName) {
    char program[] = "score-report";
    char first[] = "--scores";
    char second[] = "成绩.xls";
    // argv is null-terminated as main receives it; argc decides how many entries are read.
    char* argv[] = {program, first, second, nullptr};
#ifdef _WIN32
    // Windows takes them from its own command line, that of this test program.
    EXPECT_EQ(commandLineArguments(3, argv).size(), static_cast<std::size_t>(__argc - 1));
#else
    EXPECT_EQ(commandLineArguments(3, argv), (std::vector<std::string>{"--scores", "成绩.xls"}));
    // With argc 1 only the program name is present, so nothing follows it.
    EXPECT_TRUE(commandLineArguments(1, argv).empty());
#endif
}

// --- Replacing a file ---

TEST(ReplaceFileAtomically, CreatesAndReplacesKeepingThePermissions) {
    TempDir dir;
    std::string path = dir.file("报表.xls");
    ASSERT_EQ(replaceFileAtomically(path, "first"), FileError::None);
    EXPECT_EQ(readFile(path), "first");
    // Read and write for the owner and read for the group, a mode a fresh file is unlikely to get,
    // so the check below proves that it was carried over.
    const fs::perms chosen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(pathOf(path), chosen);
    std::string large(300000, 'x');
    ASSERT_EQ(replaceFileAtomically(path, large), FileError::None);
    EXPECT_EQ(readFile(path), large);
#ifndef _WIN32
    // Permission bits are POSIX's; Windows keeps the attributes, of which only the read-only one
    // matters here (a file with it is not replaced, below).
    EXPECT_EQ(fs::status(pathOf(path)).permissions(), chosen);
#endif
    EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
}

TEST(ReplaceFileAtomically, RefusesAReadOnlyFileAFolderAndAMissingFolder) {
    TempDir dir;
    std::string path = dir.file("只读.xls");
    writeFile(path, "kept");
    // Only the owner's read bit is set, so fileStatus reports read-only and the replacement must
    // stop before touching the file.
    fs::permissions(pathOf(path), fs::perms::owner_read);
    EXPECT_EQ(replaceFileAtomically(path, "new"), FileError::ReadOnly);
    EXPECT_EQ(readFile(path), "kept");
    fs::create_directory(pathOf(dir.file("folder.xls")));
    EXPECT_EQ(replaceFileAtomically(dir.file("folder.xls"), "new"), FileError::IsFolder);
    EXPECT_EQ(replaceFileAtomically(dir.file("无此文件夹/a.xls"), "new"), FileError::NotFound);
    // The two entries are the kept file and the folder named like a workbook.
    EXPECT_EQ(filesIn(dir.path()), 2u) << "a temporary file is left";
}

// --- Replacing a file by one another writer makes ---

// A writer that writes `content` by name with the C library, as a library opening its file does.
FileWriter writing(std::string content, std::string* named = nullptr) {
    // The content is captured by value because the FileWriter outlives the call that made it.
    // `named` receives the temporary path so that a test can inspect where the writer was pointed.
    return [content, named](const std::string& temporary) {
        if (named != nullptr) {
            *named = temporary;
        }
        std::optional<std::string> narrow = narrowPath(temporary);
        // The temporary must be spellable for fopen and empty. A missing file also gives size 0,
        // so this checks emptiness, not existence.
        if (!narrow || fileStatus(temporary).size != 0) {
            return FileError::Other; // no empty file to fill
        }
        std::FILE* file = std::fopen(narrow->c_str(), "wb");
        if (file == nullptr) {
            return FileError::Other;
        }
        bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
        // fclose is evaluated before `written`, so the file is closed even when fwrite fell short.
        return std::fclose(file) == 0 && written ? FileError::None : FileError::Other;
    };
}

TEST(ReplaceFileAtomicallyWith, TheWriterFillsATemporaryFileBesideTheTarget) {
    TempDir dir;
    // The target sits in a subfolder so that a temporary created in the working folder, rather
    // than beside the target, would be caught.
    fs::create_directory(pathOf(dir.file("报表文件夹")));
    const std::string path = dir.file("报表文件夹/班级评估表.xlsx");
    std::string temporary;
    ASSERT_EQ(replaceFileAtomicallyWith(path, writing("first", &temporary)), FileError::None);
    EXPECT_EQ(readFile(path), "first");
    // In the target's folder, under a name of ASCII characters.
    EXPECT_EQ(pathOf(temporary).parent_path(), pathOf(path).parent_path());
    const std::string name = utf8Of(pathOf(temporary).filename());
    // Every byte must lie in 0x21..0x7E. UTF-8 bytes of a non-ASCII name fall outside this range
    // whether char is signed (negative) or unsigned (0x80 or more).
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; })) << name;
    const fs::perms chosen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(pathOf(path), chosen);
    ASSERT_EQ(replaceFileAtomicallyWith(path, writing(std::string(300000, 'x'))), FileError::None);
    EXPECT_EQ(readFile(path), std::string(300000, 'x'));
#ifndef _WIN32
    EXPECT_EQ(fs::status(pathOf(path)).permissions(), chosen);
#endif
    EXPECT_EQ(filesIn(pathOf(dir.file("报表文件夹"))), 1u) << "a temporary file is left";
}

TEST(ReplaceFileAtomicallyWith, AFailingOrThrowingWriterLeavesTheOlderFile) {
    TempDir dir;
    const std::string path = dir.file("报表.xlsx");
    writeFile(path, "kept");
    // The writer's own category is passed on unchanged.
    auto failing = [](const std::string&) { return FileError::DiskFull; };
    EXPECT_EQ(replaceFileAtomicallyWith(path, failing), FileError::DiskFull);
    auto throwing = [](const std::string& temporary) -> FileError {
        // The writer leaves a non-empty temporary before throwing, so cleanup must remove it
        // during the exception as well.
        writeFile(temporary, "half");
        throw std::runtime_error("the writer gave up");
    };
    EXPECT_THROW(replaceFileAtomicallyWith(path, throwing), std::runtime_error);
    EXPECT_EQ(readFile(path), "kept");
    EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
    // The checks of the older file come first: the writer is not called.
    fs::permissions(pathOf(path), fs::perms::owner_read);
    bool called = false;
    auto noting = [&called](const std::string&) {
        called = true;
        return FileError::None;
    };
    EXPECT_EQ(replaceFileAtomicallyWith(path, noting), FileError::ReadOnly);
    EXPECT_EQ(replaceFileAtomicallyWith(dir.path().string(), noting), FileError::IsFolder);
    EXPECT_FALSE(called);
}

#ifdef _WIN32
// A report still open in another program (Excel opens a workbook letting others read it, not
// delete or replace it) is not replaced, says so, and keeps its bytes; nothing is left beside it.
TEST(ReplaceFileAtomically, AFileOpenInAnotherProgramIsInUse) {
    TempDir dir;
    const std::string path = dir.file("打开着的报表.xls");
    writeFile(path, "the report being read");
    // Sharing only reading, not deleting, is what makes a rename over the file fail while the
    // handle is open.
    HANDLE reader = CreateFileW(pathOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(replaceFileAtomically(path, "new"), FileError::InUse);
    CloseHandle(reader);
    EXPECT_EQ(readFile(path), "the report being read");
    EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
    EXPECT_EQ(replaceFileAtomically(path, "new"), FileError::None) << "once it is closed";
    EXPECT_EQ(readFile(path), "new");
}
#endif

#ifndef _WIN32
// The failing steps below return the POSIX branch's error numbers (errno).

// Steps that fail: each returns g_error, the write after g_allowance bytes.
int g_error = 0;
std::size_t g_allowance = 0;
int g_creates = 0;

// Counts every attempt, so a test can see how many temporary names were tried before giving up.
int createTaken(const std::string&, FileHandle&) {
    ++g_creates;
    return EEXIST;
}
// Only the first attempt finds its name taken; the second goes to the real create, so a retry must
// succeed.
int createTakenOnce(const std::string& path, FileHandle& handle) {
    if (g_creates++ == 0) {
        return EEXIST;
    }
    return FileOperations::system().create(path, handle);
}
// With g_allowance 5000 and 100000 bytes to write, the first call passes at most 5000 to the
// system and leaves the allowance at 0; the next call returns g_error.
int writeFailing(FileHandle handle, const char* data, std::size_t size, std::size_t& written) {
    if (g_allowance == 0) {
        return g_error;
    }
    std::size_t part = std::min(size, g_allowance);
    g_allowance -= part;
    return FileOperations::system().write(handle, data, part, written);
}
// Reports success with zero bytes, which the table below expects to be treated as DiskFull rather
// than looping forever.
int writeNothing(FileHandle, const char*, std::size_t, std::size_t& written) {
    written = 0;
    return 0;
}
int flushFailing(FileHandle) {
    return g_error;
}
// The real handle is closed first so the temporary can still be removed; only the reported result
// fails.
int closeFailing(FileHandle handle) {
    FileOperations::system().close(handle);
    return g_error;
}
int renameFailing(const std::string&, const std::string&) {
    return g_error;
}

// A named set of step functions, the error number they return and the category the replacement
// must report.
struct StepCase {
    const char* name;
    FileOperations operations;
    int error;
    FileError expected;
};
// Lets googletest print the case by its name rather than as raw bytes holding function pointers.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

// Members of `change` that are null keep the system's function. Brace lists below are positional:
// create, write, flush, close, rename.
FileOperations replaced(FileOperations change) {
    FileOperations operations = FileOperations::system();
    if (change.create != nullptr) {
        operations.create = change.create;
    }
    if (change.write != nullptr) {
        operations.write = change.write;
    }
    if (change.flush != nullptr) {
        operations.flush = change.flush;
    }
    if (change.close != nullptr) {
        operations.close = change.close;
    }
    if (change.rename != nullptr) {
        operations.rename = change.rename;
    }
    return operations;
}

class FailedStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(FailedStep, LeavesTheOlderFileAndNoTemporaryFile) {
    const StepCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("年级报表.xls");
    writeFile(path, "the older report");
    g_error = c.error;
    g_allowance = 5000;
    g_creates = 0;
    // 100000 bytes exceed the 5000 allowed, so a failing write strikes midway through the
    // temporary file.
    EXPECT_EQ(replaceFileAtomically(path, std::string(100000, 'n'), c.operations), c.expected);
    EXPECT_EQ(readFile(path), "the older report");
    EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
}

// The category follows the error number, not the step: ENOSPC from close gives DiskFull, EIO from
// flush gives Other. Cases with error 0 do not use g_error.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStep,
    ::testing::Values(
        StepCase{"DiskFullWhileWriting", replaced({nullptr, writeFailing, nullptr, nullptr, nullptr}), ENOSPC,
                 FileError::DiskFull},
        StepCase{"AWriteWithoutProgress", replaced({nullptr, writeNothing, nullptr, nullptr, nullptr}), 0,
                 FileError::DiskFull},
        StepCase{"FlushFails", replaced({nullptr, nullptr, flushFailing, nullptr, nullptr}), EIO, FileError::Other},
        StepCase{"CloseFails", replaced({nullptr, nullptr, nullptr, closeFailing, nullptr}), ENOSPC,
                 FileError::DiskFull},
        StepCase{"RenameFails", replaced({nullptr, nullptr, nullptr, nullptr, renameFailing}), EBUSY, FileError::InUse},
        StepCase{"EveryTemporaryNameTaken", replaced({createTaken, nullptr, nullptr, nullptr, nullptr}), 0,
                 FileError::Other}),
    [](const ::testing::TestParamInfo<StepCase>& instance) { return instance.param.name; });

TEST(ReplaceFileAtomically, TriesAnotherTemporaryNameWhenOneIsTaken) {
    TempDir dir;
    std::string path = dir.file("a.xls");
    g_creates = 0;
    ASSERT_EQ(replaceFileAtomically(path, "content", replaced({createTakenOnce, nullptr, nullptr, nullptr, nullptr})),
              FileError::None);
    // One taken name, then one successful create.
    EXPECT_EQ(g_creates, 2);
    EXPECT_EQ(readFile(path), "content");
    g_creates = 0;
    EXPECT_EQ(replaceFileAtomically(path, "other", replaced({createTaken, nullptr, nullptr, nullptr, nullptr})),
              FileError::Other);
    // createTaken never succeeds, so this counts every temporary name tried before the call gives
    // up with Other.
    EXPECT_EQ(g_creates, 100) << "a bounded number of names";
}

// There is no write step here, since the writer fills the file itself through the C library.
class FailedWriterStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(FailedWriterStep, LeavesTheOlderFileAndNoTemporaryFile) {
    const StepCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("年级报表.xlsx");
    writeFile(path, "the older report");
    g_error = c.error;
    g_creates = 0;
    EXPECT_EQ(replaceFileAtomicallyWith(path, writing(std::string(100000, 'n')), c.operations), c.expected);
    EXPECT_EQ(readFile(path), "the older report");
    EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
}

// Against the direct table, flush now fails with ENOSPC and close with EIO, so the same steps must
// report the other categories.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedWriterStep,
    ::testing::Values(
        StepCase{"CreateFails", replaced({createTaken, nullptr, nullptr, nullptr, nullptr}), 0, FileError::Other},
        StepCase{"FlushFails", replaced({nullptr, nullptr, flushFailing, nullptr, nullptr}), ENOSPC,
                 FileError::DiskFull},
        StepCase{"CloseFails", replaced({nullptr, nullptr, nullptr, closeFailing, nullptr}), EIO, FileError::Other},
        StepCase{"RenameFails", replaced({nullptr, nullptr, nullptr, nullptr, renameFailing}), EBUSY,
                 FileError::InUse}),
    [](const ::testing::TestParamInfo<StepCase>& instance) { return instance.param.name; });

// ENOTDIR counts as NotFound (a path through something that is not a folder); EIO stands for any
// number without its own category.
TEST(FileErrorOf, SortsTheSystemsErrorNumbers) {
    const std::pair<int, FileError> cases[] = {
        {0, FileError::None},
        {ENOSPC, FileError::DiskFull},
        {EDQUOT, FileError::DiskFull},
        {EFBIG, FileError::DiskFull},
        {EACCES, FileError::NoPermission},
        {EPERM, FileError::NoPermission},
        {EROFS, FileError::NoPermission},
        {ENOENT, FileError::NotFound},
        {ENOTDIR, FileError::NotFound},
        {EBUSY, FileError::InUse},
        {ETXTBSY, FileError::InUse},
        {EISDIR, FileError::IsFolder},
        {EEXIST, FileError::NameTaken},
        {EIO, FileError::Other},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(fileErrorOf(error), expected) << error;
    }
}

// On POSIX errno and the system's error numbers are the same numbers, so both functions must
// agree.
TEST(FileErrorOfErrno, IsFileErrorOfOnPosix) {
    for (int error : {0, ENOSPC, EACCES, ENOENT, EBUSY, EISDIR, EEXIST, EIO}) {
        EXPECT_EQ(fileErrorOfErrno(error), fileErrorOf(error)) << error;
    }
}

// --- Numbers in the C library under the user's locale ---

std::string printed(double value) {
    // snprintf follows the calling thread's C locale, so the decimal separator shows which locale
    // is in effect.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

TEST(ClassicNumbers, AFullStopWhileItLivesOnItsThreadAlone) {
    // A comma locale set for the whole program, as under a German user's settings; the test cannot
    // run without it.
    testing_support::CommaDecimalLocale german;
    ASSERT_TRUE(german.active()) << german.problem();
    EXPECT_EQ(printed(3.5), "3,50");
    {
        ClassicNumbers numbers;
        EXPECT_EQ(printed(3.5), "3.50");
        std::string elsewhere;
        // The other thread starts after ClassicNumbers and must still see the program's comma.
        std::thread other([&elsewhere] { elsewhere = printed(3.5); });
        other.join();
        EXPECT_EQ(elsewhere, "3,50") << "another thread keeps the program's locale";
        {
            ClassicNumbers nested;
            EXPECT_EQ(printed(0.25), "0.25");
        }
        // Ending the nested object must restore the outer one's classic locale, not the program's.
        EXPECT_EQ(printed(0.25), "0.25");
    }
    // With the outer object gone, the thread returns to the comma locale it had before.
    EXPECT_EQ(printed(3.5), "3,50");
}

#endif

TEST(IsTerminal, AFileIsNone) {
    TempDir dir;
    // A regular file must never count as a terminal.
    std::FILE* file = std::fopen(dir.file("out.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(isTerminal(file));
    std::fclose(file);
}

} // namespace
} // namespace common::platform
