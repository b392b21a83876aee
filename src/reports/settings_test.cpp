/*
 * Tests the settings conversions: the defaults, settingsProblem's messages, the stored map and its
 * reading back, damaged stored values, the dialog's texts and the cut-off parser. The table-driven
 * tests build a local array of cases and check each one with its name or text attached, so one
 * failing case does not hide the others.
 */
#include "settings.h"

#include "common/errors.h"
#include "common/messages.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

using Stored = std::map<std::string, std::string>;

// Checking settingsProblem on the defaults means a change to one default that breaks a rule, such
// as weights that no longer sum to 100, fails here.
TEST(Settings, TheDefaultsAreTheRulesTheReportsHaveAlwaysFollowed) {
    const EvaluationSettings defaults;
    EXPECT_EQ(defaults.absence, AbsenceRule::Refuse);
    EXPECT_EQ(defaults.passPercent, 60);
    EXPECT_EQ(defaults.excellentPercent, 80);
    EXPECT_EQ(defaults.lowPercent, 40);
    EXPECT_EQ(defaults.averageWeight, 50);
    EXPECT_EQ(defaults.passWeight, 30);
    EXPECT_EQ(defaults.excellentWeight, 20);
    EXPECT_EQ(defaults.rankCutoffs, (std::vector<int>{10, 20, 50, 100, 200, 500}));
    EXPECT_EQ(settingsProblem(defaults), std::nullopt);
}

TEST(Settings, EachBadValueIsNamed) {
    // Applies one change to default settings and returns settingsProblem's answer. It runs while
    // the cases array is being built.
    const auto with = [](auto change) {
        EvaluationSettings settings;
        change(settings);
        return settingsProblem(settings);
    };
    // Each case changes one thing from the defaults, so the expected message is the first rule
    // that change breaks. excellentWeight 19 gives weights of 50+30+19 = 99, and excellentPercent
    // 59 falls below pass 60, while 60 itself is allowed.
    const struct {
        const char* name;
        std::optional<std::string> problem;
        std::optional<std::string> expected;
    } cases[] = {
        {"pass below 0", with([](auto& s) { s.passPercent = -1; }), messages::percentOutOfRange("及格线（满分的%）")},
        {"excellence above 100", with([](auto& s) { s.excellentPercent = 101; }),
         messages::percentOutOfRange("优秀线（满分的%）")},
        {"low above 100", with([](auto& s) { s.lowPercent = 300; }), messages::percentOutOfRange("低分线（满分的%）")},
        {"a weight above 100", with([](auto& s) { s.passWeight = 120; }),
         messages::percentOutOfRange("及格率权重（%）")},
        {"weights of 99", with([](auto& s) { s.excellentWeight = 19; }), std::string(messages::kWeightsNotHundred)},
        {"excellence below pass", with([](auto& s) { s.excellentPercent = 59; }),
         std::string(messages::kExcellentBelowPass)},
        {"excellence on the pass line", with([](auto& s) { s.excellentPercent = 60; }), std::nullopt},
        {"no rank cut-off", with([](auto& s) { s.rankCutoffs.clear(); }), std::string(messages::kRankCutoffsInvalid)},
        {"a rank cut-off of 0", with([](auto& s) {
             // 0 is below the lowest allowed cut-off of 1.
             s.rankCutoffs = {0, 10};
         }),
         std::string(messages::kRankCutoffsInvalid)},
        {"rank cut-offs not ascending", with([](auto& s) {
             // Not strictly ascending, so adjacent_find finds the pair.
             s.rankCutoffs = {20, 10};
         }),
         std::string(messages::kRankCutoffsInvalid)},
        {"40/40/20 and 85", with([](auto& s) {
             // Weights of 40+40+20 = 100 and excellence 85 above pass 60, so this is valid.
             s.averageWeight = 40;
             s.passWeight = 40;
             s.excellentPercent = 85;
         }),
         std::nullopt},
        {"all at the edges", with([](auto& s) {
             // Every percentage sits at 0 or 100 and the weights are 100+0+0, so both ends of the
             // range are allowed.
             s.passPercent = 0;
             s.excellentPercent = 100;
             s.lowPercent = 0;
             s.averageWeight = 100;
             s.passWeight = 0;
             s.excellentWeight = 0;
         }),
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.problem, c.expected) << c.name;
    }
}

// The settings are stored, then read back and compared with the defaulted operator==, which covers
// absence and cut-offs as well as the six percentages.
TEST(Settings, StoredAndReadBack) {
    EvaluationSettings chosen;
    chosen.absence = AbsenceRule::Exclude;
    chosen.excellentPercent = 85;
    chosen.averageWeight = 40;
    chosen.passWeight = 40;
    chosen.rankCutoffs = {5, 30};
    const Stored stored = storedSettings(chosen);
    EXPECT_EQ(stored.at("absence"), "exclude");
    EXPECT_EQ(stored.at("rankCutoffs"), "5,30");
    EXPECT_EQ(stored.at("excellentPercent"), "85");
    EXPECT_EQ(settingsFromStored(stored), chosen);
    EXPECT_EQ(settingsFromStored({}), EvaluationSettings{}) << "nothing stored: the defaults";
    EXPECT_EQ(settingsFromStored({{"lowPercent", "30"}, {"unknown", "x"}}).lowPercent, 30)
        << "a name not stored keeps its default, a name not known is passed over";
}

// Each case must throw, and returning without a throw records the expected message as a failure.
// The averageWeight case reads correctly but gives 60+30+20 = 110, so it comes back as
// storedSettingsInvalid and not as settingValueInvalid.
TEST(Settings, AStoredValueThatCannotBeReadIsADamagedCatalogue) {
    const struct {
        Stored stored;
        std::string message;
    } cases[] = {
        {{{"absence", "sometimes"}}, messages::settingValueInvalid("absence", "sometimes")},
        {{{"passPercent", "sixty"}}, messages::settingValueInvalid("passPercent", "sixty")},
        {{{"passPercent", "99999999999"}}, messages::settingValueInvalid("passPercent", "99999999999")},
        {{{"averageWeight", "60"}}, messages::storedSettingsInvalid(messages::kWeightsNotHundred)},
        {{{"rankCutoffs", "10,,20"}}, messages::settingValueInvalid("rankCutoffs", "10,,20")},
    };
    for (const auto& c : cases) {
        try {
            settingsFromStored(c.stored);
            ADD_FAILURE() << c.message;
        } catch (const common::Failure& failure) {
            EXPECT_EQ(failure.what(), c.message);
        }
    }
}

TEST(Settings, TheDialogsTextsBecomeSettingsOrTheWarningNamingTheField) {
    EvaluationSettings base;
    base.absence = AbsenceRule::Zero;
    // Leading and trailing spaces are accepted. base's Zero absence rule survives because the
    // texts hold only percentages.
    const TypedSettings typed = settingsFromTexts(base, {" 60", "85 ", "40", "40", "40", "20"});
    ASSERT_TRUE(typed.settings);
    EXPECT_EQ(typed.settings->absence, AbsenceRule::Zero) << "the absence rule is not among the texts";
    EXPECT_EQ(typed.settings->excellentPercent, 85);
    EXPECT_EQ(percentages(*typed.settings), (std::array<int, 6>{60, 85, 40, 40, 40, 20}));
    // An empty text, a decimal and 120 each name their own field. Weights of 50+30+30 = 110 and
    // excellence 65 below pass 70 give the cross-field messages.
    const struct {
        std::array<std::string, 6> texts;
        std::string problem;
    } cases[] = {
        {{"", "80", "40", "50", "30", "20"}, messages::percentOutOfRange("及格线（满分的%）")},
        {{"60", "80", "4.5", "50", "30", "20"}, messages::percentOutOfRange("低分线（满分的%）")},
        {{"60", "80", "40", "50", "30", "120"}, messages::percentOutOfRange("优秀率权重（%）")},
        {{"60", "80", "40", "50", "30", "30"}, messages::kWeightsNotHundred},
        {{"70", "65", "40", "50", "30", "20"}, messages::kExcellentBelowPass},
    };
    for (const auto& c : cases) {
        const TypedSettings refused = settingsFromTexts(base, c.texts);
        EXPECT_FALSE(refused.settings);
        EXPECT_EQ(refused.problem, c.problem);
    }
    // Index 3 is the average weight, in line with the table's order.
    EXPECT_EQ(std::string(percentageFields()[3]), "平均分权重（%）");
}

// Typed cut-offs: any order, the Chinese commas, spaces; given back ascending without repeats.
TEST(Settings, RankCutoffsAsTyped) {
    // The 21-number case fails only on its count, since every value is in range. 1000001 fails on
    // range alone.
    const struct {
        const char* text;
        std::optional<std::vector<int>> cutoffs;
    } cases[] = {
        {"10,20,50,100,200,500", std::vector<int>{10, 20, 50, 100, 200, 500}},
        {" 50， 10、20 ,10", std::vector<int>{10, 20, 50}},
        {"1", std::vector<int>{1}},
        {"1000000", std::vector<int>{1000000}},
        {"", std::nullopt},
        {"10,", std::nullopt},
        {"0,10", std::nullopt},
        {"1000001", std::nullopt},
        {"10;20", std::nullopt},
        {"前10", std::nullopt},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
         std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rankCutoffsFromText(c.text), c.cutoffs) << c.text;
    }
    EXPECT_EQ(rankCutoffsText({10, 20, 500}), "10,20,500");
    // A cut-off text replaces base's list, and "100，10" comes back sorted.
    const TypedSettings typed = settingsFromTexts({}, {"60", "80", "40", "50", "30", "20"}, std::string("100，10"));
    ASSERT_TRUE(typed.settings);
    EXPECT_EQ(typed.settings->rankCutoffs, (std::vector<int>{10, 100}));
    // Valid percentages do not rescue an unreadable cut-off text.
    const TypedSettings refused = settingsFromTexts({}, {"60", "80", "40", "50", "30", "20"}, std::string("十"));
    EXPECT_FALSE(refused.settings);
    EXPECT_EQ(refused.problem, messages::kRankCutoffsInvalid);
}

TEST(Settings, AbsenceRulesByName) {
    for (AbsenceRule rule : {AbsenceRule::Refuse, AbsenceRule::Exclude, AbsenceRule::Zero}) {
        // Each rule's name reads back as the same rule.
        EXPECT_EQ(absenceRuleNamed(absenceRuleName(rule)), rule);
    }
    EXPECT_EQ(absenceRuleNamed("Zero"), std::nullopt);
    EXPECT_EQ(absenceRuleNamed(""), std::nullopt);
}

} // namespace
} // namespace reports
