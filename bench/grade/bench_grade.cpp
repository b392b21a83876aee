// Benchmark of a whole district's grade: the score import, the import check, the student sort, the
// three reports and the score-report command on 65,535 students x 9 subjects in 3 schools x 20
// classes, each beside a bare FreeXL scan of every cell of the same workbook (in this process, and
// as a process of its own beside the command), all measured in the same run.
//
//   bench-grade [--runs N] [--students N] [--score-report PATH] [--freexl-scan PATH] [--keep 1]
// --freexl-scan names the freexl-scan program (default: the one built beside bench-grade). With
// --keep 1 the generated catalogue and workbook stay in the folder it prints.
#include "freexl_scan.h"

#include "catalogue/data_module.h"
#include "catalogue/schema.h"
#include "import/score_import.h"
#include "reports/evaluation.h"
#include "reports/export_frame.h"
#include "spreadsheet/sheet.h"
#include "spreadsheet/worksheet.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// Declared here so that the small process can hand this process's environment to each program it
// spawns with posix_spawn.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Three schools of 20 classes each make 60 classes. makeWorkbook deals students to these classes
// in turn, and makeCatalogue creates the same classes.
constexpr int kSchools = 3;
constexpr int kClassesPerSchool = 20;
// The order matters: subject j is column j + 3 of the workbook and subject row j of every class in
// the catalogue. The first three subjects get full marks of 150, the rest 100.
const std::vector<std::string> kSubjects{"语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理"};

// Pads 0 to 9 with a leading zero: 7 gives "07" and 12 gives "12". Numbers of three digits or more
// come out unchanged.
std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Builds a fresh catalogue: per school, one school row, one grade "02", 20 classes and nine
// subject rows per class, linked by the ids that appendRow returns. That is 3 schools, 3 grades,
// 60 classes and 540 subject rows. The connection is closed at the end; main opens the file again
// with its own TDM.
void makeCatalogue(const std::string& path) {
    catalogue::createCatalogue(path);
    catalogue::TDM dm(path);
    for (int s = 1; s <= kSchools; ++s) {
        const auto school =
            catalogue::appendRow(dm.XXTable(), {{"XXBH", twoDigits(s)}, {"XXMC", "第" + std::to_string(s) + "中学"}});
        const auto grade = catalogue::appendRow(
            dm.NJTable(), {{"XXID", school}, {"NJBH", std::string("02")}, {"NJMC", std::string("初二")}});
        for (int c = 1; c <= kClassesPerSchool; ++c) {
            // CPRS is 1000 for every class whatever --students is.
            const auto schoolClass = catalogue::appendRow(dm.BJTable(), {{"XXID", school},
                                                                         {"NJID", grade},
                                                                         {"BJBH", twoDigits(c)},
                                                                         {"BJMC", std::to_string(c) + "班"},
                                                                         {"CPRS", std::int64_t{1000}}});
            // Each class gets all nine subjects, each with a teacher name numbered by subject and
            // a full mark matching the score range makeWorkbook draws from.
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

// Writes one sheet with a header row (考号, 姓名, then the nine subjects in columns 3 to 11) and one
// row per student from row 2. The generator is seeded with 42, so every run of the benchmark
// writes the same names and scores.
void makeWorkbook(const std::string& path, int students) {
    spreadsheet::Sheet sheet;
    sheet.setName("成绩");
    sheet.putText(1, 1, "考号");
    sheet.putText(1, 2, "姓名");
    for (std::size_t j = 0; j < kSubjects.size(); ++j) {
        sheet.putText(1, static_cast<int>(j) + 3, kSubjects[j]);
    }
    std::mt19937 random(42);
    const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
    const char* givenNames[] = {"子涵", "欣怡", "梓轩", "雨萱", "浩然", "诗涵", "宇航", "佳怡"};
    for (int i = 0; i < students; ++i) {
        // The exam number is school, "02", class and a four-digit number within the class. For
        // example, i = 61 gives class index 1: school 01, class 02, number 61 / 60 + 1 = 2, so the
        // code is 0102020002. i = 0 gives 0102010001.
        const int classIndex = i % (kSchools * kClassesPerSchool);
        const std::string code =
            twoDigits(classIndex / kClassesPerSchool + 1) + "02" + twoDigits(classIndex % kClassesPerSchool + 1);
        std::string number = std::to_string(i / (kSchools * kClassesPerSchool) + 1);
        // Pads the number within the class to four digits. With 65,535 students over 60 classes it
        // reaches at most 1093.
        number = std::string(4 - number.size(), '0') + number;
        sheet.putText(i + 2, 1, code + number);
        // Names come from 8 surnames times 8 given names, each picked by the shared generator.
        sheet.putText(i + 2, 2, std::string(surnames[random() % 8]) + givenNames[random() % 8]);
        for (std::size_t j = 0; j < kSubjects.size(); ++j) {
            const int limit = j < 3 ? 300 : 200; // half points up to 150 or 100
            // random() % (limit + 1) lies in 0..limit, and halving it gives 0 to 150 (or 0 to 100)
            // in steps of 0.5. For example, 301 + 0 gives 0, and 300 gives 150.
            sheet.putNumber(i + 2, static_cast<int>(j) + 3, static_cast<double>(random() % (limit + 1)) / 2);
        }
    }
    // This file is what the FreeXL scan, the import and the score-report command all read.
    spreadsheet::saveWorkbook(sheet, path);
}

// Gives exportReport fixed answers so that it runs without asking anything. The class is school
// 01, grade 02, class 01 (the class of exam numbers 010201…). The file name is always m_file,
// progress is discarded and the saved notice is ignored.
class Host final : public reports::ExportHost {
public:
    explicit Host(std::string file) : m_file(std::move(file)) {}
    reports::ParticipationInput participationInput() const override { return {}; }
    std::optional<reports::SelectedClass> selectedClass() override {
        return reports::SelectedClass{"01", "第1中学", "02", "初二", "01", "1班"};
    }
    // The suggested name is ignored. The report goes to the path given at construction, whose
    // extension is all that differs between the .xls and .xlsx runs in main.
    std::optional<std::string> chooseFileName(const std::string&) override { return m_file; }
    common::Progress& progress() override { return m_progress; }
    void reportSaved(const std::string&) override {}

private:
    std::string m_file;
    common::NoProgress m_progress;
};

// Needs at least one value. The vector is copied and sorted, and for an even count the upper
// middle is taken: {3, 1, 2, 4} sorts to 1, 2, 3, 4 and gives index 2, that is 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median wall time in milliseconds of `runs` runs of `work`.
double timed(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        // Anything the work must keep, such as the imported data set or the cell count, it stores
        // through its lambda's captures. Only the last run's value survives.
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(times);
}

// Where the measured processes run. The peak memory the system reports for a child counts its
// parent's memory at the fork (and a spawned command's parent is the process that spawns it): a
// child of this benchmark, which holds the generated workbook and imported grades, would report
// their memory as its own. So a small process, forked before the benchmark holds anything, spawns
// the commands and forks the in-process work whose peak is measured, and reports back each child's
// exit status, wall time and peak.
class Runner {
public:
    // Copied as raw bytes through the pipe, which works because both ends are the same program
    // after a fork. status stays -1 when no child was started or when the child did not exit
    // normally; ms and peakMiB then stay 0 only if no child was started.
    struct Result {
        int status = -1;
        double ms = 0;
        double peakMiB = 0;
    };
    // `jobs` is the work a job name stands for, given the job's arguments; it runs in a fork.
    using Jobs = std::function<void(const std::string& name, const std::vector<std::string>& arguments)>;

    // Two pipes: requests carry data from this process to the small one, and results carry data
    // back. Each side closes the ends it does not use, so that when one side ends, the other
    // side's read sees end of file instead of waiting forever.
    explicit Runner(Jobs jobs) {
        int requests[2];
        int results[2];
        if (pipe(requests) != 0 || pipe(results) != 0) {
            throw std::runtime_error("no pipe for the runner");
        }
        m_helper = fork();
        if (m_helper == 0) {
            close(requests[1]);
            close(results[0]);
            serve(requests[0], results[1], jobs);
            // _exit keeps the small process from returning into main and running the whole
            // benchmark a second time, and it skips destructors and exit handlers.
            _exit(0);
        }
        close(requests[0]);
        close(results[1]);
        m_requests = requests[1];
        m_results = results[0];
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;
    // Asks the small process to stop, closes both pipes and waits for it, so no finished process
    // is left behind unwaited.
    ~Runner() {
        try {
            send(m_requests, {"quit"});
        } catch (const std::exception&) {
            // The small process has ended already: closing the pipes is all there is to do.
        }
        close(m_requests);
        close(m_results);
        waitpid(m_helper, nullptr, 0);
    }

    // A program run with `command` (its path first), its standard output thrown away.
    Result command(const std::vector<std::string>& command) {
        // A request is the word "command" followed by the program's argument vector.
        std::vector<std::string> request{"command"};
        request.insert(request.end(), command.begin(), command.end());
        return ask(request);
    }
    // The job `name` run in a process forked from the small one.
    Result job(const std::string& name, const std::vector<std::string>& arguments) {
        std::vector<std::string> request{"job", name};
        request.insert(request.end(), arguments.begin(), arguments.end());
        return ask(request);
    }

private:
    // write may take fewer bytes than asked, so the loop continues until all are written. A return
    // of 0 or less is taken as a closed pipe and throws.
    static void writeAll(int fd, const void* data, std::size_t size) {
        const char* at = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t written = write(fd, at, size);
            if (written <= 0) {
                throw std::runtime_error("runner pipe closed");
            }
            at += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    // read returns 0 once every write end is closed, which ends the loop with an exception instead
    // of spinning.
    static void readAll(int fd, void* data, std::size_t size) {
        char* at = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t got = read(fd, at, size);
            if (got <= 0) {
                throw std::runtime_error("runner pipe closed");
            }
            at += got;
            size -= static_cast<std::size_t>(got);
        }
    }
    // Strings as a count and each string's length and bytes.
    static void send(int fd, const std::vector<std::string>& strings) {
        const std::size_t count = strings.size();
        // The counts and lengths travel as raw size_t. For example, {"job", "scan", "/tmp/a.xls"}
        // is sent as 3, then 3 "job", 4 "scan" and 10 "/tmp/a.xls".
        writeAll(fd, &count, sizeof count);
        for (const std::string& part : strings) {
            const std::size_t size = part.size();
            writeAll(fd, &size, sizeof size);
            writeAll(fd, part.data(), size);
        }
    }
    // Reads exactly what send wrote: a count, then for each string its length and that many bytes.
    static std::vector<std::string> receive(int fd) {
        std::size_t count = 0;
        readAll(fd, &count, sizeof count);
        std::vector<std::string> strings(count);
        for (std::string& part : strings) {
            std::size_t size = 0;
            readAll(fd, &size, sizeof size);
            part.resize(size);
            readAll(fd, part.data(), size);
        }
        return strings;
    }

    // One request, then one fixed-size Result. Calls come strictly one at a time, so each result
    // belongs to the request just sent.
    Result ask(const std::vector<std::string>& request) {
        send(m_requests, request);
        Result result;
        readAll(m_results, &result, sizeof result);
        return result;
    }

    // Runs in the small process until the request pipe closes, an empty request or "quit" arrives.
    // The clock starts before the spawn or fork, so ms includes starting the child.
    static void serve(int requests, int results, const Jobs& jobs) {
        for (;;) {
            std::vector<std::string> request;
            try {
                request = receive(requests);
            } catch (const std::exception&) {
                return;
            }
            if (request.empty() || request[0] == "quit") {
                return;
            }
            const auto start = Clock::now();
            pid_t child = -1;
            if (request[0] == "command") {
                std::vector<char*> argv;
                // The argument pointers point into request, which lives until after wait4 in this
                // same iteration.
                for (std::size_t i = 1; i < request.size(); ++i) {
                    argv.push_back(request[i].data());
                }
                argv.push_back(nullptr);
                posix_spawn_file_actions_t actions;
                posix_spawn_file_actions_init(&actions);
                posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
                // posix_spawn takes argv[0] as the path as given, without searching PATH. If it
                // fails, child stays -1 and the default Result goes back.
                if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
                    child = -1;
                }
                posix_spawn_file_actions_destroy(&actions);
            } else {
                child = fork();
                if (child == 0) {
                    // A job that throws ends the fork through std::terminate, so wait4 reports no
                    // normal exit and status comes back as -1.
                    jobs(request[1], std::vector<std::string>(request.begin() + 2, request.end()));
                    _exit(0);
                }
            }
            Result result;
            if (child > 0) {
                int status = 0;
                rusage usage{};
                // wait4 gives this one child's resource usage. ru_maxrss is in KiB on Linux, so
                // 204800 becomes 200 MiB.
                wait4(child, &status, 0, &usage);
                result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
            }
            // A Result is written even when no child ran, so the waiting readAll in ask always
            // gets an answer.
            writeAll(results, &result, sizeof result);
        }
    }

    // Process id of the small process, waited for in the destructor.
    pid_t m_helper = -1;
    // Write end of the request pipe (this process to the small one).
    int m_requests = -1;
    // Read end of the result pipe (the small one to this process).
    int m_results = -1;
};

// The program `name` in the folder of this one, or `name` alone when that folder is unknown.
std::string besideThisProgram(const char* name) {
    std::error_code error;
    // The error_code overload does not throw. If /proc/self/exe cannot be read, the bare name is
    // returned instead.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(name) : (self.parent_path() / name).string();
}

} // namespace

int main(int argc, char** argv) {
    // First of all, while this process is small.
    Runner runner([](const std::string& name, const std::vector<std::string>& arguments) {
        // Runs in a fork of the small process, so it opens its own catalogue. "import" takes the
        // workbook then the catalogue and also sorts; "scan" takes the workbook. Any other name
        // does nothing and exits with 0. A missing argument makes at() throw.
        common::NoProgress quiet;
        if (name == "import") {
            catalogue::TDM dm(arguments.at(1));
            scores::GradeDataSet data = scores::importScores(arguments.at(0), dm, quiet);
            reports::SortStudentsByTotal(data, quiet);
        } else if (name == "scan") {
            bench::freexlScan(arguments.at(0));
        }
    });

    // Options come as name and value pairs. An unknown name is skipped together with its value,
    // and a last option with no value is ignored because the loop needs i + 1 < argc.
    int runs = 5;
    int students = 65535;
    std::string scoreReport;
    std::string scanProgram = besideThisProgram("freexl-scan");
    bool keep = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") {
            runs = std::atoi(argv[i + 1]);
        } else if (option == "--students") {
            students = std::atoi(argv[i + 1]);
        } else if (option == "--score-report") {
            scoreReport = argv[i + 1];
        } else if (option == "--freexl-scan") {
            scanProgram = argv[i + 1];
        } else if (option == "--keep") {
            keep = std::string(argv[i + 1]) == "1";
        }
    }
    char folderTemplate[] = "/tmp/bench-grade-XXXXXX";
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder. The catalogue,
    // workbook and every report go there.
    const std::filesystem::path folder = mkdtemp(folderTemplate);
    const std::string database = (folder / "Data.mdb").string();
    const std::string workbook = (folder / "scores.xls").string();
    // The catalogue is built untimed. The workbook is written once and timed once.
    makeCatalogue(database);
    const double writeMs = timed(1, [&] { makeWorkbook(workbook, students); });

    std::size_t cells = 0;
    // cells keeps the count of the last scan for the summary line.
    const double scanMs = timed(runs, [&] { cells = bench::freexlScan(workbook); });
    // One connection serves every in-process import and the sort loop.
    catalogue::TDM dm(database);
    common::NoProgress quiet;
    scores::GradeDataSet data;
    // data keeps the last import, and every report export below reads it.
    const double importMs = timed(runs, [&] { data = scores::importScores(workbook, dm, quiet); });
    // The import check as score-report makes it, on the sheet and data set of one import.
    const scores::ScoreSheet sheet = scores::readScoreSheet(spreadsheet::Worksheet::open(workbook));
    // Built once outside the timing, so that only checkImport itself is measured. findings keeps
    // the last run's count.
    const scores::GradeDataSet checked = scores::BuildGradeDataSet(dm, sheet, quiet);
    std::size_t findings = 0;
    const double checkMs = timed(runs, [&] { findings = scores::checkImport(sheet, checked).size(); });
    std::vector<double> sortTimes;
    // Each run sorts a freshly imported data set, so every sort starts from the order the import
    // gives. Only the sort lies inside the timed span.
    for (int run = 0; run < runs; ++run) {
        scores::GradeDataSet fresh = scores::importScores(workbook, dm, quiet);
        const auto start = Clock::now();
        reports::SortStudentsByTotal(fresh, quiet);
        sortTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double sortMs = median(sortTimes);
    // Each run builds a new Host aimed at folder/name and exports from data. Reports with the same
    // name overwrite one another across runs.
    const auto exportTime = [&](const reports::ReportDefinition& report, const char* name) {
        return timed(runs, [&] {
            Host host((folder / name).string());
            reports::exportReport(report, &data, host);
        });
    };
    const double classMs = exportTime(reports::kClassReport, "class.xls");
    const double teacherMs = exportTime(reports::kTeacherReport, "teacher.xls");
    const double studentMs = exportTime(reports::kStudentReport, "student.xls");
    // The same three reports as .xlsx, and the analysis workbook in both formats (the .xlsx with its
    // two charts).
    const double classXlsxMs = exportTime(reports::kClassReport, "class.xlsx");
    const double teacherXlsxMs = exportTime(reports::kTeacherReport, "teacher.xlsx");
    const double studentXlsxMs = exportTime(reports::kStudentReport, "student.xlsx");
    const double analysisMs = exportTime(reports::kAnalysisReport, "analysis.xls");
    const double analysisXlsxMs = exportTime(reports::kAnalysisReport, "analysis.xlsx");
    // Measured in a fork of the small process, whose peak does not include this process's workbook
    // and imported data. Only the peak is used; the job's status is not looked at.
    const double importMiB = runner.job("import", {workbook, database}).peakMiB;
    const double scanMiB = runner.job("scan", {workbook}).peakMiB;

    // The command and the bare scan as processes of their own, in turns.
    std::vector<double> batchTimes;
    std::vector<double> scanProcessTimes;
    double batchMiB = 0;
    double scanProcessMiB = 0;
    // Skipped when --score-report is not given; the score-report rows and ratios are then left out
    // of the output.
    if (!scoreReport.empty()) {
        // The student report names class 010201 (school 01, grade 02, class 01), the same class
        // the Host selects in-process.
        const std::vector<std::string> command{scoreReport,
                                               "--scores",
                                               workbook,
                                               "--db",
                                               database,
                                               "--class-report",
                                               (folder / "b-class.xls").string(),
                                               "--teacher-report",
                                               (folder / "b-teacher.xls").string(),
                                               "--student-report",
                                               "010201=" + (folder / "b-student.xls").string()};
        // The command and the standalone scan alternate within each run, so a change in the
        // machine's load falls on both alike. The peaks kept are those of the last run.
        for (int run = 0; run < runs; ++run) {
            const Runner::Result batch = runner.command(command);
            const Runner::Result scan = runner.command({scanProgram, workbook});
            if (batch.status != 0) {
                throw std::runtime_error("score-report failed");
            }
            if (scan.status != 0) {
                throw std::runtime_error("freexl-scan failed: " + scanProgram);
            }
            batchTimes.push_back(batch.ms);
            scanProcessTimes.push_back(scan.ms);
            batchMiB = batch.peakMiB;
            scanProcessMiB = scan.peakMiB;
        }
    }

    std::printf("students %d, subjects %zu, classes %d, cells read by FreeXL %zu, findings %zu, runs %d (median)\n",
                students, kSubjects.size(), kSchools * kClassesPerSchool, cells, findings, runs);
    std::printf("| step | median ms | peak MiB |\n|---|---:|---:|\n");
    std::printf("| writing the score workbook (once) | %.1f | |\n", writeMs);
    std::printf("| bare FreeXL scan of every cell | %.1f | %.1f |\n", scanMs, scanMiB);
    std::printf("| import (read, check, build the data set) | %.1f | %.1f |\n", importMs, importMiB);
    std::printf("| import check (the findings score-report prints) | %.1f | |\n", checkMs);
    std::printf("| SortStudentsByTotal | %.2f | |\n", sortMs);
    std::printf("| class evaluation report | %.1f | |\n", classMs);
    std::printf("| teacher evaluation report | %.1f | |\n", teacherMs);
    std::printf("| student score report (one class) | %.1f | |\n", studentMs);
    std::printf("| the three reports as .xlsx (sum) | %.1f | |\n", classXlsxMs + teacherXlsxMs + studentXlsxMs);
    std::printf("| analysis workbook (.xls) | %.1f | |\n", analysisMs);
    std::printf("| analysis workbook (.xlsx, with charts) | %.1f | |\n", analysisXlsxMs);
    // The sum of the in-process steps that score-report performs: import, check and the three .xls
    // reports. It leaves out the sort and the .xlsx exports.
    const double inProcess = importMs + checkMs + classMs + teacherMs + studentMs;
    std::printf("| import, import check and the three reports in-process (sum) | %.1f | |\n", inProcess);
    if (!scoreReport.empty()) {
        std::printf("| bare FreeXL scan, a process of its own | %.1f | %.1f |\n", median(scanProcessTimes),
                    scanProcessMiB);
        std::printf("| score-report: import and all three reports (a process of its own) | %.1f | %.1f |\n",
                    median(batchTimes), batchMiB);
    }
    const double threeReports = classMs + teacherMs + studentMs;
    std::printf("analysis .xls / the three reports .xls: %.2f; analysis .xlsx / the three reports .xlsx: %.2f\n",
                analysisMs / threeReports, analysisXlsxMs / (classXlsxMs + teacherXlsxMs + studentXlsxMs));
    // Each ratio divides one median by the median of the in-process scan.
    std::printf("import / scan: %.2f; in-process sum / scan: %.2f", importMs / scanMs, inProcess / scanMs);
    if (!scoreReport.empty()) {
        std::printf("; score-report / scan process: %.2f; score-report / in-process scan: %.2f",
                    median(batchTimes) / median(scanProcessTimes), median(batchTimes) / scanMs);
    }
    std::printf("\n");
    // With --keep 1 the folder and everything written there stay in place; otherwise they are all
    // removed.
    if (keep) {
        std::printf("kept: %s\n", folder.c_str());
    } else {
        std::filesystem::remove_all(folder);
    }
    return 0;
}
