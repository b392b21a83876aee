#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The evaluation settings an office chooses: how absent students (缺考) are counted, the pass,
// excellence and low-score lines as whole percentages of full marks, and the weights of the
// average, the pass rate and the excellence rate in the composite, whole percentages adding up to
// 100. The defaults are the rules the reports have always followed. The analysis workbook also counts
// the students of each class within the grade's first 10, 20, 50... by total: the rank cut-offs.
namespace reports {

enum class AbsenceRule {
    Refuse,  // 不能导入: a blank score is a conversion error, as it has always been
    Exclude, // 不计入统计: an absent student is left out of every figure of the missing subject
    Zero,    // 按0分计: an absent score counts as 0
};

struct EvaluationSettings {
    AbsenceRule absence = AbsenceRule::Refuse;
    int passPercent = 60;
    int excellentPercent = 80;
    int lowPercent = 40;
    int averageWeight = 50;
    int passWeight = 30;
    int excellentWeight = 20;
    // Ascending, each from 1 to kMaxRankCutoff, at least one and at most kMaxRankCutoffs.
    std::vector<int> rankCutoffs{10, 20, 50, 100, 200, 500};

    bool operator==(const EvaluationSettings&) const = default;
};

inline constexpr int kMaxRankCutoff = 1000000;
inline constexpr std::size_t kMaxRankCutoffs = 20;

// The first thing wrong with the settings, as the warning that names it: a percentage outside 0 to
// 100 (the lines, then the weights, in the dialog's order), weights that do not add up to 100, an
// excellence line below the pass line, rank cut-offs that are not as EvaluationSettings says.
// Nothing when all is well.
std::optional<std::string> settingsProblem(const EvaluationSettings& settings);

// The six whole percentages as the settings dialog shows them, in its order: pass, excellence and
// low-score lines, then the weights of the average, the pass rate and the excellence rate.
std::array<int, 6> percentages(const EvaluationSettings& settings);
// The settings with the six percentages typed in the dialog (trimmed texts) in place of those of
// `base`, or the warning that names the first thing wrong: a text that is no whole number from 0 to
// 100, then what settingsProblem finds.
struct TypedSettings {
    std::optional<EvaluationSettings> settings;
    std::string problem;
};
// `rankCutoffs` is the typed list of rank cut-offs (rankCutoffsFromText); none keeps those of `base`.
TypedSettings settingsFromTexts(const EvaluationSettings& base, const std::array<std::string, 6>& texts,
                                const std::optional<std::string>& rankCutoffs = std::nullopt);
// The field texts of the six percentages, in the same order (messages::kPassLineField, ...).
const std::array<const char*, 6>& percentageFields();

// The settings as the catalogue stores them (name and value texts), and back. A name that is not
// stored keeps its default; a stored value that cannot be read, or settings that are not valid,
// are common::Failure (messages::settingValueInvalid): the catalogue is damaged.
std::map<std::string, std::string> storedSettings(const EvaluationSettings& settings);
EvaluationSettings settingsFromStored(const std::map<std::string, std::string>& stored);

// Rank cut-offs as typed: whole numbers from 1 to kMaxRankCutoff separated by commas (also "，" and
// "、"), spaces around them left out, in any order ("50, 10,20"); given ascending without repeats.
// Nothing when the text holds anything else, no number or more than kMaxRankCutoffs of them.
std::optional<std::vector<int>> rankCutoffsFromText(std::string_view text);
// The cut-offs as the settings dialog shows and the catalogue stores them: "10,20,50,100,200,500".
std::string rankCutoffsText(const std::vector<int>& cutoffs);

// The name of an absence rule in stored settings and on the command line ("refuse", "exclude",
// "zero"), and back.
const char* absenceRuleName(AbsenceRule rule);
std::optional<AbsenceRule> absenceRuleNamed(const std::string& name);

} // namespace reports
