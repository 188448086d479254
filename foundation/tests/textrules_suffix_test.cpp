/*
 * Checks how CStringRules spells the join of a word and an ending. One test walks a table of word,
 * suffix and expected result with three rule switches on; the other turns the same switches off
 * and then tries single flags on the first text. The switches are static in CStringRules, so each
 * test holds a RuleSwitches object that puts the former values back when its scope ends.
 */
#include "textrules/StringRules.h"

#include <gtest/gtest.h>

namespace {

struct RuleSwitches {
    // The member initialisers read the current values before the constructor body sets the new
    // ones, so the destructor restores what was in force on entry.
    int rule1 = CStringRules::GetUseRule1();
    int erToOr = CStringRules::GetUseErToOrRule();
    int ted = CStringRules::GetUseReplaceTed();
    RuleSwitches(int r1, int er, int t) {
        CStringRules::SetUseRule1(r1);
        CStringRules::SetUseErToOrRule(er);
        CStringRules::SetUseReplaceTed(t);
    }
    ~RuleSwitches() {
        CStringRules::SetUseRule1(rule1);
        CStringRules::SetUseErToOrRule(erToOr);
        CStringRules::SetUseReplaceTed(ted);
    }
};

CTranFlags Suffix() {
    CTranFlags f;
    f.SetSuffix(1);
    return f;
}

TEST(TextSuffix, EnglishOrthography) {
    CStringRules rules;
    RuleSwitches on(1, 1, 1);
    // Near-alike rows mark the edge of a rule: act takes "or" for "er" but keeps "ergic", and CATS
    // becomes CATs while ABCS becomes ABCSs.
    struct { const char* word; const char* suffix; const char* joined; } cases[] = {
        {"carry", "s", "carries"},       {"carry", "ing", "carrying"},  {"carry", "ed", "carried"},
        {"play", "s", "plays"},          {"die", "ing", "dying"},       {"judge", "ment", "judgment"},
        {"judge", "ing", "judging"},     {"change", "able", "changeable"}, {"make", "ing", "making"},
        {"agree", "ing", "agreeing"},    {"agree", "ed", "agreed"},     {"accurate", "cy", "accuracy"},
        {"capable", "ly", "capably"},    {"box", "s", "boxes"},         {"wish", "s", "wishes"},
        {"analysis", "s", "analyses"},   {"started", "s", "starts"},    {"submitted", "s", "submits"},
        {"picnic", "ing", "picnicking"}, {"basic", "ly", "basically"},  {"real", "y", "really"},
        {"full", "y", "fully"},          {"run", "ing", "running"},     {"big", "est", "biggest"},
        {"fix", "ing", "fixing"},        {"snow", "ing", "snowing"},
        {"act", "er", "actor"},          {"act", "ergic", "actergic"},  {"studies", "ing", "studying"},
        {"parents", "hood", "parenthood"}, {"CATS", "s", "CATs"},  {"ABCS", "s", "ABCSs"}, {"abcs", "s", "abcs"},
        {"begin", "ing", "beginning"},   {"visit", "ing", "visiting"},  {"access", "able", "accessible"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules.AddSuffix(CTranFlags(), c.word, Suffix(), c.suffix), c.joined) << c.word << " + " << c.suffix;
    }
}

TEST(TextSuffix, FlagsAndSwitchesChangeTheJoin) {
    CStringRules rules;
    // With the switches off the texts are simply joined, so started + s gives starteds instead of
    // the starts expected above.
    RuleSwitches off(0, 0, 0);
    EXPECT_EQ(rules.AddSuffix(CTranFlags(), "act", Suffix(), "er"), "acter");
    EXPECT_EQ(rules.AddSuffix(CTranFlags(), "started", Suffix(), "s"), "starteds");
    EXPECT_EQ(rules.AddSuffix(CTranFlags(), "parents", Suffix(), "hood"), "parentshood");
    CTranFlags orEnding;
    orEnding.SetOrEnding(1);
    EXPECT_EQ(rules.AddSuffix(orEnding, "edit", Suffix(), "er"), "editor");
    CTranFlags proper;
    // A proper name keeps its y: Kennedys, where carry gives carries.
    proper.SetProperName(1);
    EXPECT_EQ(rules.AddSuffix(proper, "Kennedy", Suffix(), "s"), "Kennedys");
    CTranFlags letters;
    // Attached letters skip the spelling rules, and the point after "etc." is doubled, not merged.
    letters.SetAttachLetters(1);
    EXPECT_EQ(rules.AddSuffix(letters, "carry", Suffix(), "s"), "carrys");
    EXPECT_EQ(rules.AddSuffix(letters, "etc.", Suffix(), "."), "etc..");
    // A suffix joined through the general entry point.
    EXPECT_EQ(rules.Concat(CTranFlags(), "carry", Suffix(), "ing"), "carrying");
}

}  // namespace
