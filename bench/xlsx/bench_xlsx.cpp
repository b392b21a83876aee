// Benchmark of the .xlsx score import on a full sheet: 1,048,576 rows (a header and 1,048,575
// students) x 11 columns, written with libxlsxwriter twice, once with the shared string table and
// once with inline strings (its constant_memory mode). For each workbook, in the same run and in
// alternating rounds, it measures
//   - a bare pass: libzip inflates the sheet part (and the shared strings) and expat parses them
//     with handlers that only count the cells, the least that any reader of the package does;
//   - spreadsheet::Worksheet::open, the project's reader, and scores::importScores in-process;
//   - the whole score-report command (import and the three reports) as a process of its own, with
//     its peak memory;
//   - xlsx2csv and openpyxl in read-only mode (openpyxl_read.py) over the same file, as processes.
// Every step has its wall time and its CPU time (user + system, all threads); processes are timed
// and their peak memory taken by GNU time, and the in-process steps once more each in a process of
// their own (bench-xlsx --peak STEP WORKBOOK CATALOGUE) for their peak memory. The ratios printed
// last compare wall time with wall time and CPU time with CPU time.
//
//   bench-xlsx [--runs N] [--tool-runs N] [--rows N] [--score-report PATH] [--keep 1]
// --tool-runs 0 leaves out xlsx2csv and openpyxl (half a minute and more each per run); --rows
// makes a smaller sheet; with --keep 1 the catalogue and workbooks stay in the folder it prints.
#include "catalogue/data_module.h"
#include "catalogue/schema.h"
#include "import/score_import.h"
#include "spreadsheet/worksheet.h"

#include <expat.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSchools = 3;
constexpr int kClassesPerSchool = 20;
constexpr int kClasses = kSchools * kClassesPerSchool;
const std::vector<std::string> kSubjects{"语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理"};
const int kColumns = 2 + static_cast<int>(kSubjects.size());

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

void makeCatalogue(const std::string& path, int studentsPerClass) {
    catalogue::createCatalogue(path);
    catalogue::TDM dm(path);
    for (int s = 1; s <= kSchools; ++s) {
        const auto school =
            catalogue::appendRow(dm.XXTable(), {{"XXBH", twoDigits(s)}, {"XXMC", "第" + std::to_string(s) + "中学"}});
        const auto grade = catalogue::appendRow(
            dm.NJTable(), {{"XXID", school}, {"NJBH", std::string("02")}, {"NJMC", std::string("初二")}});
        for (int c = 1; c <= kClassesPerSchool; ++c) {
            const auto schoolClass = catalogue::appendRow(dm.BJTable(), {{"XXID", school},
                                                                         {"NJID", grade},
                                                                         {"BJBH", twoDigits(c)},
                                                                         {"BJMC", std::to_string(c) + "班"},
                                                                         {"CPRS", std::int64_t{studentsPerClass}}});
            for (std::size_t j = 0; j < kSubjects.size(); ++j) {
                catalogue::appendRow(dm.BKTable(), {{"XXID", school},
                                                    {"NJID", grade},
                                                    {"BJID", schoolClass},
                                                    {"KMMC", kSubjects[j]},
                                                    {"RKJS", "教师" + std::to_string(j)},
                                                    {"KMZF", std::int64_t{j < 3 ? 150 : 100}}});
            }
        }
    }
    dm.closeConnection();
}

// The exam number of student i (0-based): SSGGCCNNN, the students dealt to the 60 classes in turn;
// the three-digit number within a class starts again after 999.
std::string examNumber(int i) {
    const int classIndex = i % kClasses;
    const int number = (i / kClasses) % 999 + 1;
    std::string digits = std::to_string(number);
    return twoDigits(classIndex / kClassesPerSchool + 1) + "02" + twoDigits(classIndex % kClassesPerSchool + 1) +
           std::string(3 - digits.size(), '0') + digits;
}

void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR) {
        throw std::runtime_error(std::string("libxlsxwriter: ") + what + ": " + lxw_strerror(error));
    }
}

// The score workbook with `rows` rows (the header and rows - 1 students); the same content whatever
// `inlineStrings`, which writes every text in its cell instead of the shared string table.
void makeWorkbook(const std::string& path, int rows, bool inlineStrings, const std::string& tmpdir) {
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    std::string folder = tmpdir;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        throw std::runtime_error("libxlsxwriter cannot create " + path);
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "成绩");
    check(worksheet_write_string(sheet, 0, 0, "考号", nullptr), "header");
    check(worksheet_write_string(sheet, 0, 1, "姓名", nullptr), "header");
    for (std::size_t j = 0; j < kSubjects.size(); ++j) {
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(j + 2), kSubjects[j].c_str(), nullptr), "header");
    }
    std::mt19937 random(42);
    const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
    const char* givenNames[] = {"子涵", "欣怡", "梓轩", "雨萱", "浩然", "诗涵", "宇航", "佳怡"};
    for (int i = 0; i + 1 < rows; ++i) {
        const auto row = static_cast<lxw_row_t>(i + 1);
        check(worksheet_write_string(sheet, row, 0, examNumber(i).c_str(), nullptr), "exam number");
        const std::string name = std::string(surnames[random() % 8]) + givenNames[random() % 8];
        check(worksheet_write_string(sheet, row, 1, name.c_str(), nullptr), "name");
        for (std::size_t j = 0; j < kSubjects.size(); ++j) {
            const int limit = j < 3 ? 300 : 200; // half points up to 150 or 100
            check(worksheet_write_number(sheet, row, static_cast<lxw_col_t>(j + 2),
                                         static_cast<double>(random() % (limit + 1)) / 2, nullptr),
                  "score");
        }
    }
    check(workbook_close(workbook), "close");
}

// --- The bare pass --------------------------------------------------------------------------------

struct BareCount {
    std::size_t cells = 0;   // <c> elements of the sheet
    std::size_t strings = 0; // <si> elements of the shared strings
    std::uint64_t xmlBytes = 0;
};

void XMLCALL countStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* count = static_cast<BareCount*>(data);
    if (name[0] == 'c' && name[1] == '\0') {
        ++count->cells;
    } else if (name[0] == 's' && name[1] == 'i' && name[2] == '\0') {
        ++count->strings;
    }
}
void XMLCALL ignoreEnd(void*, const XML_Char*) {}
void XMLCALL ignoreText(void*, const XML_Char*, int) {}

// Inflates one entry in 64 KiB pieces straight into expat's buffer, on one thread and without a copy.
void bareParse(zip_t* zip, const char* entry, BareCount& count) {
    zip_file_t* file = zip_fopen(zip, entry, 0);
    if (file == nullptr) {
        throw std::runtime_error(std::string("no entry ") + entry);
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &count);
    XML_SetElementHandler(parser, countStart, ignoreEnd);
    XML_SetCharacterDataHandler(parser, ignoreText);
    constexpr int kChunk = 64 * 1024;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, kChunk);
        const zip_int64_t read = zip_fread(file, buffer, kChunk);
        if (read < 0) {
            throw std::runtime_error("zip_fread failed");
        }
        count.xmlBytes += static_cast<std::uint64_t>(read);
        if (XML_ParseBuffer(parser, static_cast<int>(read), read == 0) != XML_STATUS_OK) {
            throw std::runtime_error(std::string("expat: ") + XML_ErrorString(XML_GetErrorCode(parser)));
        }
        if (read == 0) {
            break;
        }
    }
    XML_ParserFree(parser);
    zip_fclose(file);
}

BareCount barePass(const std::string& path) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        throw std::runtime_error("libzip cannot open " + path);
    }
    BareCount count;
    if (zip_name_locate(zip, "xl/sharedStrings.xml", 0) >= 0) {
        bareParse(zip, "xl/sharedStrings.xml", count);
    }
    bareParse(zip, "xl/worksheets/sheet1.xml", count);
    zip_discard(zip);
    return count;
}

// --- Measuring ------------------------------------------------------------------------------------

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this process, all its threads, in milliseconds.
double cpuMilliseconds() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1e6;
}

// One measured step: wall times, CPU times (user + system) and peak memory.
struct Step {
    std::vector<double> wall;
    std::vector<double> cpu;
    double peakMiB = 0;

    // Times `work` in this process.
    template <typename Work> void time(Work&& work) {
        const auto start = Clock::now();
        const double cpuStart = cpuMilliseconds();
        work();
        cpu.push_back(cpuMilliseconds() - cpuStart);
        wall.push_back(millisecondsSince(start));
    }
};

// Runs a command under /usr/bin/time with its standard output to `out` and its errors to `err`,
// waits for it and adds its wall time, CPU time and peak memory to `step`. Throws if it fails. The
// peak memory comes from GNU time: the rusage of a child spawned from this process would count this
// process's own pages, which the child has until its exec.
void runCommand(const std::vector<std::string>& command, const std::string& out, const std::string& err,
                const std::string& times, Step& step) {
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%U %S %M", "-o", times};
    timed.insert(timed.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& part : timed) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    step.wall.push_back(millisecondsSince(start));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream errors(err);
        throw std::runtime_error(command[0] + " failed: " +
                                 std::string(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()));
    }
    std::ifstream figures(times);
    double user = 0;
    double system = 0;
    double peakKiB = 0;
    if (!(figures >> user >> system >> peakKiB)) {
        throw std::runtime_error("no figures from /usr/bin/time in " + times);
    }
    step.cpu.push_back((user + system) * 1000.0);
    step.peakMiB = std::max(step.peakMiB, peakKiB / 1024.0);
}

std::size_t linesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

std::string firstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::uint64_t entrySize(const std::string& path, const char* entry) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool found = zip != nullptr && zip_stat(zip, entry, 0, &stat) == 0;
    if (zip != nullptr) {
        zip_discard(zip);
    }
    return found ? stat.size : 0;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Every figure of one workbook.
struct Workbook {
    Workbook(std::string label_, std::string path_) : label(std::move(label_)), path(std::move(path_)) {}
    std::string label;
    std::string path;
    double writeMs = 0;
    Step bare;
    Step open;
    Step import;
    Step batch;
    Step xlsx2csv;
    Step openpyxl;
};

} // namespace

// One step once, for its peak memory: bench-xlsx --peak bare|open|import WORKBOOK CATALOGUE.
int peakRun(const std::string& what, const std::string& path, const std::string& database) {
    if (what == "bare") {
        barePass(path);
    } else if (what == "open") {
        spreadsheet::Worksheet::open(path);
    } else if (what == "import") {
        catalogue::TDM dm(database);
        common::NoProgress quiet;
        scores::importScores(path, dm, quiet);
    } else {
        return 2;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--peak") {
        return peakRun(argv[2], argv[3], argv[4]);
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    int runs = 5;
    int toolRuns = 3;
    int rows = 1048576;
    std::string scoreReport;
    bool keep = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") {
            runs = std::atoi(argv[i + 1]);
        } else if (option == "--tool-runs") {
            toolRuns = std::atoi(argv[i + 1]);
        } else if (option == "--rows") {
            rows = std::atoi(argv[i + 1]);
        } else if (option == "--score-report") {
            scoreReport = argv[i + 1];
        } else if (option == "--keep") {
            keep = std::string(argv[i + 1]) == "1";
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (runs < 1 || rows < 2 || rows > 1048576 || toolRuns < 0) {
        std::fprintf(stderr, "bad --runs, --tool-runs or --rows\n");
        return 2;
    }
    const int students = rows - 1;
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(kColumns);

    char folderTemplate[] = "/tmp/bench-xlsx-XXXXXX";
    const std::filesystem::path folder = mkdtemp(folderTemplate);
    const std::string database = (folder / "Data.mdb").string();
    makeCatalogue(database, (students + kClasses - 1) / kClasses);
    std::vector<Workbook> workbooks{{"shared strings", (folder / "shared.xlsx").string()},
                                    {"inline strings", (folder / "inline.xlsx").string()}};
    for (Workbook& workbook : workbooks) {
        const auto start = Clock::now();
        makeWorkbook(workbook.path, rows, &workbook == &workbooks[1], folder.string());
        workbook.writeMs = millisecondsSince(start);
    }

    catalogue::TDM dm(database);
    common::NoProgress quiet;
    const std::string lastExamNumber = examNumber(students - 1);
    const std::string openpyxlScript = std::string(BENCH_XLSX_DIR) + "/openpyxl_read.py";
    const std::string out = (folder / "out.txt").string();
    const std::string err = (folder / "err.txt").string();
    const std::string times = (folder / "time.txt").string();
    // Rounds: each step of each workbook once per round, so that a change of the machine's load
    // falls on every step alike.
    for (int round = 0; round < std::max(runs, toolRuns); ++round) {
        for (Workbook& workbook : workbooks) {
            if (round < runs) {
                workbook.bare.time([&] {
                    const BareCount count = barePass(workbook.path);
                    if (count.cells != cells) {
                        throw std::runtime_error("the bare pass counted " + std::to_string(count.cells) + " cells");
                    }
                });
                std::optional<spreadsheet::Worksheet> sheet;
                workbook.open.time([&] { sheet.emplace(spreadsheet::Worksheet::open(workbook.path)); });
                if (sheet->lastRow() != rows || sheet->lastColumn() != kColumns ||
                    sheet->text(rows, 1) != lastExamNumber) {
                    throw std::runtime_error("the reader read another sheet");
                }
                sheet.reset();
                std::optional<scores::GradeDataSet> data;
                workbook.import.time([&] { data.emplace(scores::importScores(workbook.path, dm, quiet)); });
                if (data->StudentArray.size() != static_cast<std::size_t>(students)) {
                    throw std::runtime_error("the import read another number of students");
                }
                data.reset();
                if (!scoreReport.empty()) {
                    runCommand({scoreReport, "--scores", workbook.path, "--db", database, "--class-report",
                                (folder / "class.xls").string(), "--teacher-report", (folder / "teacher.xls").string(),
                                "--student-report", "010201=" + (folder / "student.xls").string()},
                               "/dev/null", err, times, workbook.batch);
                }
            }
            if (round < toolRuns) {
                runCommand({"/usr/bin/xlsx2csv", workbook.path}, out, err, times, workbook.xlsx2csv);
                if (linesOf(out) != static_cast<std::size_t>(rows)) {
                    throw std::runtime_error("xlsx2csv wrote " + std::to_string(linesOf(out)) + " lines");
                }
                runCommand({"/usr/bin/python3", openpyxlScript, workbook.path}, out, err, times, workbook.openpyxl);
                if (firstLineOf(out) != std::to_string(cells)) {
                    throw std::runtime_error("openpyxl read " + firstLineOf(out) + " values");
                }
            }
        }
    }
    // The peak memory of the in-process steps: each once in a process of its own (this program
    // again, under /usr/bin/time).
    for (Workbook& workbook : workbooks) {
        for (auto [what, step] : {std::pair{"bare", &Workbook::bare}, std::pair{"open", &Workbook::open},
                                  std::pair{"import", &Workbook::import}}) {
            Step once;
            runCommand({self, "--peak", what, workbook.path, database}, "/dev/null", err, times, once);
            (workbook.*step).peakMiB = once.peakMiB;
        }
    }

    std::printf("rows %d (students %d), columns %d, cells %zu; %d runs, %d of xlsx2csv and openpyxl (medians)\n", rows,
                students, kColumns, cells, runs, toolRuns);
    for (const Workbook& workbook : workbooks) {
        std::printf("%s: %s, %.1f MiB, sheet part %.1f MiB, shared strings part %.1f MiB, written in %.1f s\n",
                    workbook.label.c_str(), workbook.path.c_str(),
                    static_cast<double>(std::filesystem::file_size(workbook.path)) / 1048576.0,
                    static_cast<double>(entrySize(workbook.path, "xl/worksheets/sheet1.xml")) / 1048576.0,
                    static_cast<double>(entrySize(workbook.path, "xl/sharedStrings.xml")) / 1048576.0,
                    workbook.writeMs / 1000.0);
    }
    std::printf("\n| step | %s: wall ms | CPU ms | peak MiB | %s: wall ms | CPU ms | peak MiB |\n",
                workbooks[0].label.c_str(), workbooks[1].label.c_str());
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    const auto line = [&](const char* name, Step Workbook::*step) {
        std::printf("| %s |", name);
        for (const Workbook& workbook : workbooks) {
            const Step& s = workbook.*step;
            std::printf(" %.0f | %s | %s |", median(s.wall), s.cpu.empty() ? "" : fixed(median(s.cpu), 0).c_str(),
                        s.peakMiB > 0 ? fixed(s.peakMiB, 1).c_str() : "");
        }
        std::printf("\n");
    };
    line("bare pass: libzip + expat, empty handlers", &Workbook::bare);
    line("`Worksheet::open`", &Workbook::open);
    line("`importScores` (open, check, build the data set)", &Workbook::import);
    if (!scoreReport.empty()) {
        line("`score-report`: import and the three reports", &Workbook::batch);
    }
    if (toolRuns > 0) {
        line("xlsx2csv", &Workbook::xlsx2csv);
        line("openpyxl, read-only, every value", &Workbook::openpyxl);
    }
    // The ratios, each of like measures: wall time to wall time, CPU time to CPU time.
    std::printf("\n| ratio of medians | %s: wall | CPU | %s: wall | CPU |\n|---|---:|---:|---:|---:|\n",
                workbooks[0].label.c_str(), workbooks[1].label.c_str());
    const auto ratio = [&](const char* name, Step Workbook::*numerator, Step Workbook::*denominator) {
        std::printf("| %s |", name);
        for (const Workbook& workbook : workbooks) {
            const Step& n = workbook.*numerator;
            const Step& d = workbook.*denominator;
            std::printf(" %.2f | %.2f |", median(n.wall) / median(d.wall), median(n.cpu) / median(d.cpu));
        }
        std::printf("\n");
    };
    ratio("`Worksheet::open` / bare pass", &Workbook::open, &Workbook::bare);
    ratio("`importScores` / bare pass", &Workbook::import, &Workbook::bare);
    if (!scoreReport.empty()) {
        ratio("`score-report` / bare pass", &Workbook::batch, &Workbook::bare);
    }
    if (toolRuns > 0) {
        ratio("xlsx2csv / `Worksheet::open`", &Workbook::xlsx2csv, &Workbook::open);
        ratio("openpyxl / `Worksheet::open`", &Workbook::openpyxl, &Workbook::open);
        if (!scoreReport.empty()) {
            ratio("xlsx2csv / `score-report`", &Workbook::xlsx2csv, &Workbook::batch);
            ratio("openpyxl / `score-report`", &Workbook::openpyxl, &Workbook::batch);
        }
    }
    if (keep) {
        std::printf("kept: %s\n", folder.c_str());
    } else {
        std::filesystem::remove_all(folder);
    }
    return 0;
}
