/*
 * Gives the spelling tests a known starting state and replaces the user with functions.
 * UserFolderTest rebuilds the global state before a test and undoes the host, session and
 * dictionary afterwards. A test that goes through the checker installs a ScriptedHost, fills in
 * the functions it needs and reads runs and lastModeless when the call returns.
 */
#pragma once
// Shared set-up of the spelling tests: a fresh user folder, the small fixture dictionary, an
// empty "SpellChecker" profile section, and a prompt host that runs scripts.
#include "tess_test_paths.h"
#include "settings/TessalyData.h"
#include "spell/SpellChecker.h"
#include "spell/SpellEngine.h"
#include "spell/SpellPrompts.h"

#include "afx/profile.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace spelltest {

inline void ResetProfile() {
    CAppProfile* p = AfxGetAppProfile();
    // The application name and key are set once per process; later calls find them and go straight
    // to clearing.
    if (p->GetRegistryKeyName().IsEmpty()) {
        p->SetAppName("SpellTests");
        p->SetRegistryKey("Veltrane");
    }
    // A null entry name deletes the whole section, so values left by an earlier test cannot leak
    // in.
    for (const char* section : {"SpellChecker", "Tessaly", "PunctuationDlg"}) p->WriteProfileString(section, nullptr, nullptr);
}

inline void UseFixtureDictionary() {
    TessSpellSetMainDictionary((TESS_TEST_DATA + "/spell/en_fixture.aff").c_str(), (TESS_TEST_DATA + "/spell/en_fixture.dic").c_str());
}

class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tesstest::NewDir("spell");
        CTessalyData data;
        data.SetUserDir(dir.c_str());
        data.SetDebugMode(0);
        ResetProfile();
        UseFixtureDictionary();
        // Closed last, so that the next lookup starts with the new folder and dictionary instead
        // of a session from before.
        CSpellChecker::CloseLookupSession();
    }
    void TearDown() override {
        AfxSetSpellPromptHost(nullptr);
        CSpellChecker::CloseLookupSession();
        TessSpellResetMainDictionary();
    }
    std::string Path(const char* name) const { return dir + "/" + name; }
    std::string dir;
};

// Runs each prompt through a script that plays the user's part.
class ScriptedHost : public ISpellPromptHost {
public:
    std::function<void(CCorrectSpellingPrompt&)> spelling;
    std::function<void(CCorrectSpacingPrompt&)> spacing;
    std::function<void(CPunctuationPrompt&)> punctuation;
    std::function<int(CLexiconEditor&)> lexicons;
    std::function<int(CSpellOptionsForm&)> options;
    CPromptGeometry geometry{300, 200, 1920, 1080};
    int runs = 0;
    BOOL lastModeless = FALSE;

    int RunSpelling(CCorrectSpellingPrompt& p, BOOL bModeless) override { return Run(p, bModeless, spelling); }
    int RunSpacing(CCorrectSpacingPrompt& p, BOOL bModeless) override { return Run(p, bModeless, spacing); }
    int RunPunctuation(CPunctuationPrompt& p, BOOL bModeless) override { return Run(p, bModeless, punctuation); }
    int RunLexicons(CLexiconEditor& e) override {
        ++runs;
        e.OnInitDialog();
        // Without a script the editor counts as cancelled.
        return lexicons ? lexicons(e) : IDCANCEL;
    }
    int RunOptions(CSpellOptionsForm& f) override {
        ++runs;
        f.OnInitDialog();
        return options ? options(f) : IDCANCEL;
    }

private:
    // Takes the three prompts through the same order: begin, initialise, script. The script must
    // end the prompt; a missing script therefore fails the test too, as nothing ends the run.
    template <class P, class F>
    int Run(P& p, BOOL bModeless, F& script) {
        ++runs;
        lastModeless = bModeless;
        p.BeginRun(bModeless);
        p.OnInitDialog(geometry);
        if (script) script(p);
        EXPECT_FALSE(p.IsRunning()) << "the script left the prompt open";
        return p.GetEndCode();
    }
};

}  // namespace spelltest
