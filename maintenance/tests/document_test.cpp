// The dictionary document: opening, creating and closing, the hints to the views, the password
// retry, and the path helpers.
#include "gloss_fixture.h"

#include <filesystem>

using namespace gloss;

namespace {

// Keeps the hint of every update the document sends, in the order it arrives, so that a test can
// compare the whole sequence.
class CHintProbe : public CView {
public:
    void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(static_cast<int>(lHint)); }
    std::vector<int> hints;
};

class DocumentTest : public GlossTest {};

}  // namespace

TEST_F(DocumentTest, OpenAndCloseTellTheViewsInOrder) {
    MakeDictionary(Path("A.dct"), {{"KAT", "cat"}});
    MakeDictionary(Path("B.dct"), {{"TKOG", "dog"}});
    CGlossaristDoc doc;
    // An auto-deleting document deletes itself when its last view goes, which RemoveView at the
    // end of this test would set off on a stack object.
    doc.m_bAutoDelete = FALSE;  // on the stack
    CHintProbe probe;
    doc.AddView(&probe);
    ASSERT_TRUE(doc.OpenDictionary(Path("A.dct").c_str(), FALSE));
    // The 1004 and 1001 are the pair that CloseDictionary sends by itself further down; they come
    // here too although nothing was open yet. 1000 follows only when a dictionary has been opened.
    EXPECT_EQ(probe.hints, (std::vector<int>{1004, 1001, 1000}));
    probe.hints.clear();
    // A framework open closes what is open first and tells 1003 at the end.
    ASSERT_TRUE(doc.OnOpenDocument(Path("B.dct").c_str()));
    // A.dct was still open, yet 1004 and 1001 come once, not once for the close and again for the
    // open.
    EXPECT_EQ(probe.hints, (std::vector<int>{1004, 1001, 1000, 1003}));
    EXPECT_EQ(doc.m_pDictRecord->GetCurrentIndex(), CDictRecord::m_strIndEnglish);
    EXPECT_EQ(doc.m_pDictRecord->GetEnglish(), CString("dog"));
    probe.hints.clear();
    doc.CloseDictionary();
    EXPECT_EQ(probe.hints, (std::vector<int>{1004, 1001}));
    EXPECT_EQ(doc.m_pDictRecord, nullptr);
    EXPECT_FALSE(doc.m_dictionary.IsOpen());
    // A failed framework open still tells 1003.
    probe.hints.clear();
    EXPECT_FALSE(doc.OnOpenDocument(Path("missing.dct").c_str()));
    EXPECT_EQ(probe.hints.back(), 1003);
    // The probe is declared after the document and so is destroyed before it; it leaves the view
    // list while both still exist.
    doc.RemoveView(&probe);
}

TEST_F(DocumentTest, AFileThatIsNoDictionaryIsReportedAndLeftClosed) {
    tesstest::WriteFile(Path("Notes.dct"), "plain text, not a database file at all");
    CGlossaristDoc doc;
    EXPECT_FALSE(doc.OpenDictionary(Path("Notes.dct").c_str(), FALSE));
    const auto messages = m_ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_FALSE(messages[0].text.IsEmpty());  // the engine's own report
    EXPECT_EQ(messages[1].text, CString("The dictionary was not found"));
    EXPECT_FALSE(doc.IsDictionaryOpen());
    // The document names the file that failed.
    EXPECT_EQ(doc.GetPathName(), CString(Path("Notes.dct").c_str()));
    // The file is as it was.
    EXPECT_EQ(tesstest::ReadFile(Path("Notes.dct")), "plain text, not a database file at all");
}

TEST_F(DocumentTest, AProtectedDictionaryOpensWithThePasswordSettingAndNeverShowsIt) {
    const std::string path = Path("Theory.dct");
    {
        // The maker has its own block so that it is gone before the document opens the file. The
        // password part is appended to the language string given to Create.
        CDaoDatabase maker;
        maker.Create(path.c_str(), CString(dbLangGeneral) + CDictionary::GetPasswordConnect());
    }
    CGlossaristDoc doc;
    ASSERT_TRUE(doc.OpenDictionary(path.c_str(), FALSE));
    EXPECT_TRUE(m_ui.Messages().empty());  // no prompt, no message
    doc.CloseDictionary();

    // With another password setting the retry fails too: reported without the password.
    const CString real = CTessalyData().GetDictionaryPassword();
    // The temporary ends with this statement, but the setting must outlast it, because the next
    // open reads it afresh. The real password is read beforehand, as this call replaces it.
    CTessalyData().SetDictionaryPassword("NotTheOne");
    EXPECT_FALSE(doc.OpenDictionary(path.c_str(), FALSE));
    const auto messages = m_ui.Messages();
    // Two messages, as for a file that is no dictionary: the first attempt and the retry do not
    // each add a report.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, CString("The dictionary was not found"));
    for (const auto& m : messages) {
        // Find gives -1 when the text does not occur. Both the file's real password and the wrong
        // one just tried must be absent from both messages.
        EXPECT_EQ(m.text.Find(real), -1);
        EXPECT_EQ(m.text.Find("NotTheOne"), -1);
    }
}

TEST_F(DocumentTest, CreatingOverAFileReplacesItWithAnEmptyDictionary) {
    MakeDictionary(Path("Main.dct"), {{"KAT", "cat"}, {"TKOG", "dog"}});
    CGlossaristDoc doc;
    ASSERT_TRUE(doc.OpenDictionary(Path("Main.dct").c_str(), TRUE));
    ASSERT_TRUE(doc.IsDictionaryOpen());
    // The old file held two entries, so an empty record set shows that it was replaced and not
    // merely opened.
    EXPECT_TRUE(doc.m_pDictRecord->IsEmpty());
    doc.CloseDictionary();
    // Nothing of the making is left beside it.
    int others = 0;
    CFileFind find;
    BOOL more = find.FindFile(CString(m_dir.c_str()) + "/*");
    while (more) {
        // FindNextFile loads an entry and returns whether another follows. The entry is therefore
        // looked at after the call even when it returns FALSE, or the last one would be missed.
        more = find.FindNextFile();
        if (!find.IsDots() && find.GetFileName() != "Main.dct") ++others;
    }
    EXPECT_EQ(others, 0);
}

TEST_F(DocumentTest, AFailedCreationLeavesWhatWasThere) {
    // The name is taken by a folder with a file in it: the new dictionary cannot take its place.
    const std::string target = Path("Main.dct");
    ASSERT_TRUE(AfxCreateFolders(target.c_str()));
    tesstest::WriteFile(target + "/keep.txt", "kept");
    CGlossaristDoc doc;
    EXPECT_FALSE(doc.OpenDictionary(target.c_str(), TRUE));
    EXPECT_FALSE(doc.IsDictionaryOpen());
    EXPECT_TRUE(m_ui.Messages().empty());  // a failing create has no message of its own
    EXPECT_EQ(tesstest::ReadFile(target + "/keep.txt"), "kept");
    // Nothing of the making is left beside it.
    CFileFind find;
    BOOL more = find.FindFile(CString(m_dir.c_str()) + "/*");
    int entries = 0;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) ++entries;
    }
    // The one entry is the Main.dct folder itself, which this loop counts.
    EXPECT_EQ(entries, 1);
}

TEST_F(DocumentTest, PathHelpers) {
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
        const char* title;
    };
    // The second row splits at backslashes and drops only what follows the last dot, so
    // Court.Main.dct gives Court.Main. In the third, a name with no dot gives an empty title, not
    // the file name.
    const Case cases[] = {
        {"/home/ann/Dictionaries/Main.dct", "/home/ann/Dictionaries", "Main.dct", "Main"},
        {"\\Dicts\\Court.Main.dct", "\\Dicts", "Court.Main.dct", "Court.Main"},
        {"/home/ann/README", "/home/ann", "README", ""},
    };
    for (const Case& c : cases) {
        CGlossaristDoc doc;
        // FALSE keeps these invented paths out of the recent file list.
        doc.SetPathName(c.path, FALSE);
        EXPECT_EQ(doc.GetDictionaryFolder(), CString(c.folder)) << c.path;
        EXPECT_EQ(doc.GetDictionaryFileName(), CString(c.file)) << c.path;
        EXPECT_EQ(doc.GetDictionaryTitle(), CString(c.title)) << c.path;
    }
}

TEST_F(DocumentTest, AddedEntriesAreDatedNow) {
    MakeDictionary(Path("Main.dct"), {});
    CGlossaristDoc doc;
    ASSERT_TRUE(doc.OpenDictionary(Path("Main.dct").c_str(), FALSE));
    const CTime32 before = CTime32::GetTickCount();
    doc.AddEntryToDictionary(CSteno(CString("KAT"), 0), "cat", CTranFlags(), DayTime(10), dupReplace, 3);
    ASSERT_EQ(doc.m_pDictRecord->FindSteno(CSteno(CString("KAT"), 0)), srchExact);
    EXPECT_EQ(doc.m_pDictRecord->GetTranCount(), 3);
    // Equal times pass as well, since the entry can be dated within the same second as the reading
    // taken before it.
    EXPECT_GE(doc.m_pDictRecord->GetDateCreated().GetTime(), before.GetTime());
    EXPECT_FALSE(doc.DictionaryNeedsUpdate());
}

TEST_F(DocumentTest, ARelativePathOpensAsTheFilesFullPath) {
    MakeDictionary(Path("Words.dct"), {{"KAT", "cat"}});
    // The folder has to exist for sub/../Words.dct to resolve, since the system walks through it.
    std::filesystem::create_directories(Path("sub"));
    const auto cwd = std::filesystem::current_path();
    // The working directory belongs to the whole process. The loop uses EXPECT, not ASSERT, so a
    // failure does not leave the test before the old directory is set again.
    std::filesystem::current_path(m_dir);
    for (const char* relative : {"Words.dct", "./Words.dct", "sub/../Words.dct"}) {
        CGlossaristDoc doc;
        EXPECT_TRUE(doc.OpenDictionary(relative, FALSE)) << relative;
        // All three spellings must come out as one path, with the ./ and sub/../ parts folded
        // away.
        EXPECT_EQ(doc.GetPathName(), CString(Path("Words.dct").c_str())) << relative;
        EXPECT_EQ(doc.GetDictionaryFolder(), CString(m_dir.c_str())) << relative;
        doc.CloseDictionary();
    }
    std::filesystem::current_path(cwd);
}
