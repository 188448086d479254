// The first-run folder helper: the suite's folders made on first use, several levels deep, and a
// folder that cannot be made named once, with the reason.
#include "settings/FirstRun.h"

#include "afx/path.h"
#include "afx/registry.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FirstRunFolders, TheSuiteFoldersAreMadeWhereTheSettingsSay)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    const std::string root = tesstest::NewDir("firstrun");
    {
        // The object is gone before the helper runs, so the helper has to find the folders in the
        // stored settings.
        CTessalyData data;
        data.SetUserDir((root + "/user/deep").c_str());
        data.SetTranscriptDir((root + "/transcripts/a/b").c_str());
        data.SetWrenfieldTranscriptDir((root + "/lessons").c_str());
    }
    // FALSE leaves the Wrenfield transcript folder out; the call with TRUE further down adds it
    // and must cope with the two folders that already exist.
    EXPECT_TRUE(TessEnsureSuiteFolders(FALSE));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/user/deep"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/transcripts/a/b"));
    EXPECT_FALSE(std::filesystem::exists(root + "/lessons"));
    EXPECT_TRUE(TessEnsureSuiteFolders(TRUE));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/lessons"));
    // Takes the path of a file and makes the folder it would lie in: root/out/file.txt gives
    // root/out.
    EXPECT_TRUE(TessEnsureFolderOf((root + "/out/file.txt").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/out"));
    EXPECT_TRUE(ui.Messages().empty());
    // The settings go back to their defaults for the tests after this one.
    CRegKey key;
    key.Create(HKEY_CURRENT_USER, "Software\\Veltrane\\Tessaly");
    for (const char* name : {"TY.NET UserDir2", "TY.NET TranscriptDir2", "WrenfieldTranscriptDir"})
        key.DeleteValue(name);
}

TEST(FirstRunFolders, AFolderThatCannotBeMadeIsToldOnce)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    const std::string root = tesstest::NewDir("firstrun-blocked");
    // A plain file in the middle of the path makes creation fail for a reason that does not depend
    // on access rights, so the result is the same for every user.
    tesstest::WriteFile(root + "/plain", "a file where a folder should be");
    const std::string folder = root + "/plain/Tessaly";
    EXPECT_FALSE(TessEnsureFolder(folder.c_str()));
    EXPECT_FALSE(TessEnsureFolder(folder.c_str()));
    EXPECT_FALSE(TessEnsureFolderOf((folder + "/log.txt").c_str()));
    // Three failed calls for the same folder, through both entry points, leave one message. ASSERT
    // is needed because the next line reads element 0.
    ASSERT_EQ(ui.Messages().size(), 1u);
    const CString text = ui.Messages()[0].text;
    EXPECT_EQ(text.Find("The folder could not be created:"), 0) << text.GetString();
    EXPECT_NE(text.Find(folder.c_str()), -1) << text.GetString();
    EXPECT_NE(text.Find("Not a directory"), -1) << text.GetString();
}

}  // namespace
