/*
 * Converts evaluation settings between three forms: the struct, the texts typed in the dialog, and
 * the name/value map the catalogue stores. One table, kPercentFields, drives every percentage
 * conversion through pointers to members, so the dialog order, the stored names and the validation
 * order all follow its rows. Both input paths parse field by field and then pass the whole struct
 * to settingsProblem for the rules that span several fields. Typed input reports a problem as
 * text, while stored input throws common::Failure.
 */
#include "settings.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/text.h"

#include <algorithm>
#include <array>
#include <functional>

namespace reports {

namespace {

// Stored names of the two settings that are not in the percentage table.
constexpr const char* kAbsence = "absence";
constexpr const char* kRankCutoffs = "rankCutoffs";

// The whole-percentage fields in the dialog's order, each with its stored name and its field text.
struct PercentField {
    const char* stored;
    const char* field;
    // The int member this row reads and writes, used as settings.*member.
    int EvaluationSettings::*member;
};
// Row order is the dialog's order. percentages, percentageFields and settingsFromTexts's texts
// array all index by it, and settingsProblem reports the first bad row in this order.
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
        // Index i here matches texts[i] in settingsFromTexts and percentageFields()[i].
        values[i] = settings.*kPercentFields[i].member;
    }
    return values;
}

const std::array<const char*, 6>& percentageFields() {
    // Built once on the first call and kept for the life of the program, so callers may hold on to
    // the returned reference.
    static const std::array<const char*, 6> fields = [] {
        std::array<const char*, 6> names{};
        for (std::size_t i = 0; i < kPercentFields.size(); ++i) {
            names[i] = kPercentFields[i].field;
        }
        return names;
    }();
    return fields;
}

TypedSettings settingsFromTexts(const EvaluationSettings& base, const std::array<std::string, 6>& texts,
                                const std::optional<std::string>& rankCutoffs) {
    // Starts from a copy of base, so the absence rule, and the cut-offs when no text is given,
    // come from base unchanged.
    EvaluationSettings settings = base;
    for (std::size_t i = 0; i < kPercentFields.size(); ++i) {
        const std::optional<std::int32_t> value = common::parseInt32(common::trimmedView(texts[i]));
        // A blank text, a non-number such as "4.5", and an out-of-range number all give the same
        // message naming the field. The first bad field ends the loop.
        if (!value || *value < 0 || *value > 100) {
            return {std::nullopt, messages::percentOutOfRange(kPercentFields[i].field)};
        }
        settings.*kPercentFields[i].member = *value;
    }
    // When no text is given, base's cut-offs are kept. A given text is parsed in full and replaces
    // them, already sorted and without repeats.
    if (rankCutoffs) {
        std::optional<std::vector<int>> cutoffs = rankCutoffsFromText(*rankCutoffs);
        if (!cutoffs) {
            return {std::nullopt, std::string(messages::kRankCutoffsInvalid)};
        }
        settings.rankCutoffs = std::move(*cutoffs);
    }
    // Cross-field rules run last: the weights must sum to 100 and excellence must not be below
    // pass.
    if (std::optional<std::string> problem = settingsProblem(settings)) {
        return {std::nullopt, *problem};
    }
    // On success, problem stays empty.
    return {settings, {}};
}

// Checks in a fixed order and returns the first failure: each percentage in table order, then the
// weight sum, then excellence below pass, then the cut-offs. Excellence equal to pass is allowed.
// Weights of 50, 30 and 19 give kWeightsNotHundred.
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
    const std::vector<int>& cutoffs = settings.rankCutoffs;
    // adjacent_find with greater_equal finds any neighbouring pair that does not strictly rise, so
    // both {20,10} and {10,10} fail. Once the order is known to be ascending, checking front and
    // back is enough to bound every element.
    if (cutoffs.empty() || cutoffs.size() > kMaxRankCutoffs || cutoffs.front() < 1 || cutoffs.back() > kMaxRankCutoff ||
        std::adjacent_find(cutoffs.begin(), cutoffs.end(), std::greater_equal<>()) != cutoffs.end()) {
        return std::string(messages::kRankCutoffsInvalid);
    }
    return std::nullopt;
}

std::optional<std::vector<int>> rankCutoffsFromText(std::string_view text) {
    // The separators: a comma, a full-width comma, an enumeration comma.
    std::string unified(text);
    for (const std::string_view separator : {std::string_view("，"), std::string_view("、")}) {
        // Searching again from the point of replacement works because the replacing ',' cannot
        // begin either separator.
        for (std::size_t at = unified.find(separator); at != std::string::npos; at = unified.find(separator, at)) {
            unified.replace(at, separator.size(), ",");
        }
    }
    std::vector<int> cutoffs;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = unified.find(',', start);
        const std::string_view part = common::trimmedView(
            std::string_view(unified).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        const std::optional<std::int32_t> value = common::parseInt32(part);
        // Every part must be a whole number from 1 to kMaxRankCutoff. An empty part fails, so "",
        // "10," and "10,,20" all give nothing.
        if (!value || *value < 1 || *value > kMaxRankCutoff) {
            return std::nullopt;
        }
        cutoffs.push_back(*value);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // Sorting and then removing repeats gives ascending order without duplicates: " 50， 10、20 ,10"
    // becomes {10, 20, 50}. The limit is checked after repeats are removed, so repeats do not
    // count toward it.
    std::sort(cutoffs.begin(), cutoffs.end());
    cutoffs.erase(std::unique(cutoffs.begin(), cutoffs.end()), cutoffs.end());
    if (cutoffs.size() > kMaxRankCutoffs) {
        return std::nullopt;
    }
    return cutoffs;
}

// Joins with plain commas and no spaces. An empty list gives an empty string.
std::string rankCutoffsText(const std::vector<int>& cutoffs) {
    std::string text;
    for (const int cutoff : cutoffs) {
        text += (text.empty() ? "" : ",") + std::to_string(cutoff);
    }
    return text;
}

// Refuse, and any value outside the three enumerators, both fall through to "refuse".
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
    // The match is exact, so "Zero" and "" give nothing.
    for (AbsenceRule rule : {AbsenceRule::Refuse, AbsenceRule::Exclude, AbsenceRule::Zero}) {
        if (name == absenceRuleName(rule)) {
            return rule;
        }
    }
    return std::nullopt;
}

// Every name is written each time, so the map always holds eight entries: absence, six percentages
// and the cut-offs.
std::map<std::string, std::string> storedSettings(const EvaluationSettings& settings) {
    std::map<std::string, std::string> stored;
    stored[kAbsence] = absenceRuleName(settings.absence);
    for (const PercentField& field : kPercentFields) {
        stored[field.stored] = std::to_string(settings.*field.member);
    }
    stored[kRankCutoffs] = rankCutoffsText(settings.rankCutoffs);
    return stored;
}

EvaluationSettings settingsFromStored(const std::map<std::string, std::string>& stored) {
    // Starts from the defaults. Each name present replaces one field, and names that are not known
    // are ignored.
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
        // The stored text is parsed as it is, without trimming or a range check here. A number too
        // large for 32 bits, such as 99999999999, does not parse and throws settingValueInvalid.
        const std::optional<std::int32_t> value = common::parseInt32(found->second);
        if (!value) {
            throw common::Failure(messages::settingValueInvalid(found->first, found->second));
        }
        settings.*field.member = *value;
    }
    if (const auto found = stored.find(kRankCutoffs); found != stored.end()) {
        std::optional<std::vector<int>> cutoffs = rankCutoffsFromText(found->second);
        if (!cutoffs) {
            throw common::Failure(messages::settingValueInvalid(found->first, found->second));
        }
        settings.rankCutoffs = std::move(*cutoffs);
    }
    // Each value may read, and yet together they break a rule the dialog keeps.
    if (const std::optional<std::string> problem = settingsProblem(settings)) {
        // Range and cross-field failures surface here, wrapped in storedSettingsInvalid instead of
        // naming one stored value.
        throw common::Failure(messages::storedSettingsInvalid(*problem));
    }
    return settings;
}

} // namespace reports
