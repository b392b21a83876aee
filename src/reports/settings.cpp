#include "settings.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/text.h"

#include <array>

namespace reports {

namespace {

constexpr const char* kAbsence = "absence";

// The whole-percentage fields in the dialog's order, each with its stored name and its field text.
struct PercentField {
    const char* stored;
    const char* field;
    int EvaluationSettings::*member;
};
constexpr std::array<PercentField, 6> kPercentFields{{
    {"passPercent", messages::kPassLineField, &EvaluationSettings::passPercent},
    {"excellentPercent", messages::kExcellentLineField, &EvaluationSettings::excellentPercent},
    {"lowPercent", messages::kLowLineField, &EvaluationSettings::lowPercent},
    {"averageWeight", messages::kAverageWeightField, &EvaluationSettings::averageWeight},
    {"passWeight", messages::kPassWeightField, &EvaluationSettings::passWeight},
    {"excellentWeight", messages::kExcellentWeightField, &EvaluationSettings::excellentWeight},
}};

} // namespace

std::array<int, 6> percentages(const EvaluationSettings& settings) {
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < kPercentFields.size(); ++i) {
        values[i] = settings.*kPercentFields[i].member;
    }
    return values;
}

const std::array<const char*, 6>& percentageFields() {
    static const std::array<const char*, 6> fields = [] {
        std::array<const char*, 6> names{};
        for (std::size_t i = 0; i < kPercentFields.size(); ++i) {
            names[i] = kPercentFields[i].field;
        }
        return names;
    }();
    return fields;
}

TypedSettings settingsFromTexts(const EvaluationSettings& base, const std::array<std::string, 6>& texts) {
    EvaluationSettings settings = base;
    for (std::size_t i = 0; i < kPercentFields.size(); ++i) {
        const std::optional<std::int32_t> value = common::parseInt32(common::trimmedView(texts[i]));
        if (!value || *value < 0 || *value > 100) {
            return {std::nullopt, messages::percentOutOfRange(kPercentFields[i].field)};
        }
        settings.*kPercentFields[i].member = *value;
    }
    if (std::optional<std::string> problem = settingsProblem(settings)) {
        return {std::nullopt, *problem};
    }
    return {settings, {}};
}

std::optional<std::string> settingsProblem(const EvaluationSettings& settings) {
    for (const PercentField& field : kPercentFields) {
        const int value = settings.*field.member;
        if (value < 0 || value > 100) {
            return messages::percentOutOfRange(field.field);
        }
    }
    if (settings.averageWeight + settings.passWeight + settings.excellentWeight != 100) {
        return std::string(messages::kWeightsNotHundred);
    }
    if (settings.excellentPercent < settings.passPercent) {
        return std::string(messages::kExcellentBelowPass);
    }
    return std::nullopt;
}

const char* absenceRuleName(AbsenceRule rule) {
    switch (rule) {
    case AbsenceRule::Exclude:
        return "exclude";
    case AbsenceRule::Zero:
        return "zero";
    case AbsenceRule::Refuse:
        break;
    }
    return "refuse";
}

std::optional<AbsenceRule> absenceRuleNamed(const std::string& name) {
    for (AbsenceRule rule : {AbsenceRule::Refuse, AbsenceRule::Exclude, AbsenceRule::Zero}) {
        if (name == absenceRuleName(rule)) {
            return rule;
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> storedSettings(const EvaluationSettings& settings) {
    std::map<std::string, std::string> stored;
    stored[kAbsence] = absenceRuleName(settings.absence);
    for (const PercentField& field : kPercentFields) {
        stored[field.stored] = std::to_string(settings.*field.member);
    }
    return stored;
}

EvaluationSettings settingsFromStored(const std::map<std::string, std::string>& stored) {
    EvaluationSettings settings;
    if (const auto found = stored.find(kAbsence); found != stored.end()) {
        const std::optional<AbsenceRule> rule = absenceRuleNamed(found->second);
        if (!rule) {
            throw common::Failure(messages::settingValueInvalid(found->first, found->second));
        }
        settings.absence = *rule;
    }
    for (const PercentField& field : kPercentFields) {
        const auto found = stored.find(field.stored);
        if (found == stored.end()) {
            continue;
        }
        const std::optional<std::int32_t> value = common::parseInt32(found->second);
        if (!value) {
            throw common::Failure(messages::settingValueInvalid(found->first, found->second));
        }
        settings.*field.member = *value;
    }
    // Each value may read, and yet together they break a rule the dialog keeps.
    if (const std::optional<std::string> problem = settingsProblem(settings)) {
        throw common::Failure(messages::storedSettingsInvalid(*problem));
    }
    return settings;
}

} // namespace reports
