/*
 * Runs the command-line batch mode. parseOptions turns the arguments into BatchOptions and throws
 * UsageError on bad input. run then opens the catalogue, lays the options over the stored settings
 * and checks them, imports the score file, and exports each requested report. Each export goes
 * through a BatchHost, which answers the exporter from the request instead of dialogs. Exit status
 * is 0 for success or help, 2 for a usage error or conflicting settings, and 1 for any other
 * exception; the progress bar, when wanted, is drawn on the error stream.
 */
#include "batch.h"

#include "catalogue/data_module.h"
#include "catalogue/settings_table.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/text.h"
#include "import/score_import.h"
#include "reports/evaluation.h"
#include "reports/student_report.h"

#include <ostream>

namespace batch {

namespace {

// Empty parts are kept, so the count is always the number of separators plus one: "30,,20,50"
// gives four parts with an empty second, and "" gives one empty part.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Draws "[#####.....] 5/10" on one line of the error stream: at the start, whenever the bar grows
// by a mark and at the end. (Drawn at every step, the bar of a large grade would send the terminal
// megabytes of text, and the terminal's drawing would take longer than the import itself.)
class TextProgress final : public common::Progress {
public:
    explicit TextProgress(std::ostream& stream) : m_stream(stream) {}
    ~TextProgress() override { finish(); }

    // Ends any earlier bar's line first, so each new bar starts on a fresh line; m_drawn marks
    // that a newline is owed.
    void reset(int maximum) override {
        finish();
        m_maximum = maximum;
        m_position = 0;
        m_drawn = true;
        draw();
    }
    // The position is clamped at the maximum, so extra calls cannot overrun the bar.
    void advance() override {
        if (m_position < m_maximum) {
            ++m_position;
        }
        // With maximum 1000 the filled width changes every 25 steps, so the bar is drawn 41 times
        // instead of 1000.
        if (filled() != m_drawnFilled || m_position == m_maximum) {
            draw();
        }
    }
    // Writes the closing newline at most once per bar, so calling it again, from run and from the
    // destructor, adds nothing.
    void finish() {
        if (m_drawn) {
            m_stream << "\n";
            m_drawn = false;
        }
    }

private:
    static constexpr int kWidth = 40;
    // The product is computed in long long so that large counts times 40 cannot overflow int. For
    // example, 3 of 8 gives 3*40/8 = 15 marks, and a maximum of 0 shows a full bar.
    int filled() const {
        return m_maximum > 0 ? static_cast<int>(static_cast<long long>(m_position) * kWidth / m_maximum) : kWidth;
    }
    void draw() {
        m_drawnFilled = filled();
        m_stream << "\r[" << std::string(static_cast<std::size_t>(m_drawnFilled), '#')
                 << std::string(static_cast<std::size_t>(kWidth - m_drawnFilled), '.') << "] " << m_position << "/"
                 << m_maximum << std::flush;
    }

    std::ostream& m_stream;
    int m_maximum = 0;
    int m_position = 0;
    int m_drawnFilled = 0;
    bool m_drawn = false;
};

// A whole percentage from 0 to 100; otherwise the usage error that names the option.
int percentOption(const std::string& option, const std::string& value) {
    const std::optional<std::int32_t> number = common::parseInt32(value);
    if (!number || *number < 0 || *number > 100) {
        throw UsageError(messages::batchBadPercent(option, value));
    }
    return *number;
}

// The report whose batch option is `option`; nullptr when none.
const reports::ReportDefinition* reportOfOption(const std::string& option) {
    // Linear scan; the first report whose batch option equals the argument wins.
    for (const reports::ReportDefinition* report : reports::reportDefinitions()) {
        if (option == report->batchOption) {
            return report;
        }
    }
    return nullptr;
}

// Answers the exporter's questions from one command-line request and the shared options. It holds
// only references, so it must not outlive the objects that run passes in.
class BatchHost final : public reports::ExportHost {
public:
    BatchHost(const BatchOptions& options, const ReportRequest& request, const scores::GradeDataSet& data,
              const reports::EvaluationSettings& settings, common::Progress& progress)
        : m_options(options), m_request(request), m_data(data), m_settings(settings), m_progress(progress) {}

    reports::ParticipationInput participationInput() const override { return m_options.participation; }

    // The codes are split into two characters each for school, grade and class, so "010201" gives
    // school 01, grade 02 and class 01. A class that is not in the data raises a Refusal.
    std::optional<reports::SelectedClass> selectedClass() override {
        const std::string& codes = m_request.classCodes;
        auto found = reports::findClassByCodes(m_data, common::characters(codes, 1, 2), common::characters(codes, 3, 2),
                                               common::characters(codes, 5, 2));
        if (!found) {
            throw common::Refusal(messages::batchClassNotFound(codes));
        }
        return found;
    }

    // The filter is ignored; the file name is always the one given on the command line.
    std::optional<std::string> chooseFileName(const std::string&) override { return m_request.file; }
    common::Progress& progress() override { return m_progress; }
    // Keeps the exporter's saved message for run to print once the export returns.
    void reportSaved(const std::string& message) override { m_saved = message; }
    reports::EvaluationSettings evaluationSettings() const override { return m_settings; }

    const std::string& saved() const { return m_saved; }

private:
    const BatchOptions& m_options;
    const ReportRequest& m_request;
    const scores::GradeDataSet& m_data;
    const reports::EvaluationSettings& m_settings;
    common::Progress& m_progress;
    std::string m_saved;
};

} // namespace

// Each option that was given replaces its stored value. The three weights are replaced only
// together.
reports::EvaluationSettings settingsWithOptions(const reports::EvaluationSettings& stored,
                                                const BatchOptions& options) {
    reports::EvaluationSettings settings = stored;
    settings.absence = options.absence.value_or(settings.absence);
    settings.passPercent = options.passPercent.value_or(settings.passPercent);
    settings.excellentPercent = options.excellentPercent.value_or(settings.excellentPercent);
    settings.lowPercent = options.lowPercent.value_or(settings.lowPercent);
    if (options.weights) {
        settings.averageWeight = (*options.weights)[0];
        settings.passWeight = (*options.weights)[1];
        settings.excellentWeight = (*options.weights)[2];
    }
    settings.rankCutoffs = options.rankCutoffs.value_or(settings.rankCutoffs);
    return settings;
}

std::string helpText() {
    return messages::batchHelp();
}

BatchOptions parseOptions(const std::vector<std::string>& arguments) {
    BatchOptions options;
    bool participationGiven = false;
    // Moves i past the value it returns, so the main loop skips it; an option given as the last
    // argument has no value and is a usage error.
    const auto value = [&arguments](std::size_t& i) -> const std::string& {
        if (i + 1 >= arguments.size()) {
            throw UsageError(messages::batchMissingValue(arguments[i]));
        }
        return arguments[++i];
    };
    // At most one of --percent, --catalogue-count and --rule is allowed, whichever comes first.
    const auto participation = [&participationGiven](const std::string& option) {
        if (participationGiven) {
            throw UsageError(messages::batchOneParticipationMode(option));
        }
        participationGiven = true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--scores") {
            options.scores = value(i);
        } else if (argument == "--db") {
            options.database = value(i);
        } else if (argument == "--percent") {
            participation(argument);
            options.participation.mode = reports::ParticipationMode::Percentage;
            options.participation.percentage = value(i);
        } else if (argument == "--catalogue-count") {
            participation(argument);
            options.participation.mode = reports::ParticipationMode::CatalogueCount;
        } else if (argument == "--rule") {
            participation(argument);
            // Exactly four comma-separated texts are required, and they are stored unparsed:
            // "30,10,20,50" fills threshold, fixed count, small-below and small percentage in that
            // order.
            const std::vector<std::string> parts = splitOn(value(i), ',');
            if (parts.size() != 4) {
                throw UsageError(messages::kBatchRuleFormat);
            }
            options.participation.mode = reports::ParticipationMode::Rule;
            options.participation.threshold = parts[0];
            options.participation.fixedCount = parts[1];
            options.participation.smallBelow = parts[2];
            options.participation.smallPercentage = parts[3];
        } else if (argument == "--absent") {
            const std::string& text = value(i);
            options.absence = reports::absenceRuleNamed(text);
            if (!options.absence) {
                throw UsageError(messages::batchBadAbsence(argument, text));
            }
        } else if (argument == "--pass") {
            options.passPercent = percentOption(argument, value(i));
        } else if (argument == "--excellent") {
            options.excellentPercent = percentOption(argument, value(i));
        } else if (argument == "--low") {
            options.lowPercent = percentOption(argument, value(i));
        } else if (argument == "--weights") {
            const std::string& text = value(i);
            const std::vector<std::string> parts = splitOn(text, ',');
            std::array<int, 3> weights{};
            // Each part must be an integer from 0 to 100 and the three must sum to 100. "40,30,30"
            // passes; "50,30,30" sums to 110 and is refused.
            bool good = parts.size() == 3;
            for (std::size_t k = 0; good && k < 3; ++k) {
                const std::optional<std::int32_t> number = common::parseInt32(parts[k]);
                good = number && *number >= 0 && *number <= 100;
                weights[k] = good ? *number : 0;
            }
            if (!good || weights[0] + weights[1] + weights[2] != 100) {
                throw UsageError(messages::batchBadWeights(argument, text));
            }
            options.weights = weights;
        } else if (argument == "--rank-cutoffs") {
            const std::string& text = value(i);
            options.rankCutoffs = reports::rankCutoffsFromText(text);
            if (!options.rankCutoffs) {
                throw UsageError(messages::batchBadRankCutoffs(argument, text));
            }
        } else if (const reports::ReportDefinition* report = reportOfOption(argument)) {
            if (!report->forSelectedClass) {
                options.reports.push_back({report, value(i), {}});
                continue;
            }
            // SSGGCC=FILE: the class by its school, grade and class codes, then the file.
            const std::string& request = value(i);
            // Without '=', substr takes the whole text. The check then requires an '=', a
            // non-empty file name, and codes of exactly six characters: a sixth character present
            // and no seventh.
            const std::size_t equals = request.find('=');
            const std::string codes = request.substr(0, equals);
            if (equals == std::string::npos || equals + 1 == request.size() ||
                common::characters(codes, 7, 1).size() > 0 || common::characters(codes, 6, 1).empty()) {
                throw UsageError(messages::batchClassReportFormat(argument));
            }
            options.reports.push_back({report, request.substr(equals + 1), codes});
        } else {
            throw UsageError(messages::batchUnknownArgument(argument));
        }
    }
    // --scores is required unless help was asked for, but every argument is still checked first.
    if (!options.help && options.scores.empty()) {
        throw UsageError(messages::kBatchScoresRequired);
    }
    return options;
}

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool progressBar) {
    BatchOptions options;
    try {
        options = parseOptions(arguments);
    } catch (const UsageError& e) {
        err << e.what() << "\n" << messages::kBatchUsage;
        return 2;
    }
    if (options.help) {
        out << helpText();
        return 0;
    }
    common::NoProgress silent;
    TextProgress bar(err);
    // The bar is constructed even when unused; its finish() then writes nothing, because nothing
    // was drawn.
    common::Progress& progress = progressBar ? static_cast<common::Progress&>(bar) : silent;
    try {
        catalogue::TDM dm(options.database);
        // The catalogue's stored settings with the options over them; options that break a rule
        // with each other or with the stored values are a command line at fault.
        const reports::EvaluationSettings settings =
            settingsWithOptions(reports::settingsFromStored(catalogue::readSettings(dm.connection())), options);
        // A conflict between options, or between options and stored values, is reported as a usage
        // error with status 2.
        if (const std::optional<std::string> problem = reports::settingsProblem(settings)) {
            err << messages::batchSettingsConflict(*problem) << "\n" << messages::kBatchUsage;
            return 2;
        }
        std::vector<std::string> findings;
        scores::GradeDataSet data =
            scores::importScores(options.scores, dm, progress, &findings, reports::absentScoresUnder(settings));
        // The progress line is ended before any other output, so messages do not share its line.
        bar.finish();
        out << messages::kImportSucceeded << "\n";
        for (const std::string& finding : findings) {
            err << messages::kWarningPrefix << finding << "\n";
        }
        for (const ReportRequest& request : options.reports) {
            // A fresh host serves each request, while all of them share the one imported data set
            // and progress.
            BatchHost host(options, request, data, settings, progress);
            reports::exportReport(*request.report, &data, host);
            bar.finish();
            out << host.saved() << "\n";
        }
        dm.closeConnection();
        return 0;
    } catch (const std::exception& e) {
        // The bar's line is ended first so that the error text starts on its own line.
        bar.finish();
        err << common::userText(e) << "\n";
        return 1;
    }
}

} // namespace batch
