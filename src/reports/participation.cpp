#include "participation.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/text.h"

#include <vector>

namespace reports {

namespace {

// p % of the examinees, rounded to the nearest whole number (halves up).
std::int64_t roundedShare(std::int64_t examinees, std::int32_t percentage) {
    return (examinees * percentage + 50) / 100;
}

} // namespace

void CheckParticipationFilled(const ParticipationInput& input) {
    if (input.mode == ParticipationMode::CatalogueCount) {
        return;
    }
    const std::vector<const std::string*> texts =
        input.mode == ParticipationMode::Percentage
            ? std::vector<const std::string*>{&input.percentage}
            : std::vector<const std::string*>{&input.threshold, &input.fixedCount, &input.smallBelow,
                                              &input.smallPercentage};
    for (const std::string* text : texts) {
        if (common::isBlank(*text)) {
            throw common::Warning(messages::kEnterParticipation);
        }
    }
}

ParticipationRule CheckParticipationParameters(const ParticipationInput& input) {
    // Every blank box is found before any conversion, so a blank one always gives the warning.
    CheckParticipationFilled(input);
    ParticipationRule rule;
    rule.mode = input.mode;
    if (input.mode == ParticipationMode::Percentage) {
        rule.percentage = common::toInt32(common::trimmedView(input.percentage));
    } else if (input.mode == ParticipationMode::Rule) {
        rule.threshold = common::toInt32(common::trimmedView(input.threshold));
        rule.fixedCount = common::toInt32(common::trimmedView(input.fixedCount));
        rule.smallBelow = common::toInt32(common::trimmedView(input.smallBelow));
        rule.smallPercentage = common::toInt32(common::trimmedView(input.smallPercentage));
    }
    return rule;
}

std::int64_t ParticipationCount(const ParticipationRule& rule, std::int64_t examinees, std::int64_t catalogueCount) {
    switch (rule.mode) {
    case ParticipationMode::Percentage:
        return roundedShare(examinees, rule.percentage);
    case ParticipationMode::CatalogueCount:
        return catalogueCount;
    case ParticipationMode::Rule:
        break;
    }
    if (examinees < rule.smallBelow) {
        return roundedShare(examinees, rule.smallPercentage);
    }
    if (examinees >= rule.threshold) {
        return rule.fixedCount;
    }
    // Between the two thresholds (T2 <= n < T1) the rule names no count: the class is evaluated on
    // all its examinees.
    return examinees;
}

} // namespace reports
