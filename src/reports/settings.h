#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

// The evaluation settings an office chooses: how absent students (缺考) are counted, the pass,
// excellence and low-score lines as whole percentages of full marks, and the weights of the
// average, the pass rate and the excellence rate in the composite, whole percentages adding up to
// 100. The defaults are the rules the reports have always followed.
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

    bool operator==(const EvaluationSettings&) const = default;
};

// The first thing wrong with the settings, as the warning that names it: a percentage outside 0 to
// 100 (the lines, then the weights, in the dialog's order), weights that do not add up to 100, an
// excellence line below the pass line. Nothing when all is well.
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
TypedSettings settingsFromTexts(const EvaluationSettings& base, const std::array<std::string, 6>& texts);
// The field texts of the six percentages, in the same order (messages::kPassLineField, ...).
const std::array<const char*, 6>& percentageFields();

// The settings as the catalogue stores them (name and value texts), and back. A name that is not
// stored keeps its default; a stored value that cannot be read, or settings that are not valid,
// are common::Failure (messages::settingValueInvalid): the catalogue is damaged.
std::map<std::string, std::string> storedSettings(const EvaluationSettings& settings);
EvaluationSettings settingsFromStored(const std::map<std::string, std::string>& stored);

// The name of an absence rule in stored settings and on the command line ("refuse", "exclude",
// "zero"), and back.
const char* absenceRuleName(AbsenceRule rule);
std::optional<AbsenceRule> absenceRuleNamed(const std::string& name);

} // namespace reports
