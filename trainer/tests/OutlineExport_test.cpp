// Outline export from the theory view into the student's RTF/CRE file and dictionary in the
// lessons folder: the files read back by the maintenance program's import and the dictionary, the
// quiet mode with its sound and status line, and the result dialog.
#include "theory_fixture.h"

#include "OutlineExport.h"
#include "audio/wavebackend.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "io/ImportRtf.h"

#include <QTimer>

#include <map>

using namespace wren;

namespace {

// Reads a whole dictionary into a map from displayed steno to English, so a test can compare the
// full contents in one check. Records with the same steno would share one key, and the last one
// read would win.
std::map<std::string, std::string> DictEntries(const std::string& path)
{
    std::map<std::string, std::string> out;
    CDictionary db;
    db.Open(path.c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(1);
    // An empty dictionary skips the walk and gives an empty map.
    if (!rs->IsEmpty()) {
        rs->MoveFirst();
        while (!rs->IsEOF()) {
            out[rs->GetSteno().GetStrDisplay(0).GetString()] = rs->GetEnglish().GetString();
            rs->MoveNext();
        }
    }
    // The record set belongs to the dictionary and is handed back to it before the dictionary is
    // closed.
    db.CloseDictRecord(rs);
    db.Close();
    return out;
}

// Every test starts from the same three words and calls Export with a raw stroke index. The word
// that stroke belongs to goes to both the RTF file and the dictionary, which are then read back
// from disk.
class OutlineExportTest : public TheoryTest
{
protected:
    void SetUp() override
    {
        TheoryTest::SetUp();
        // Four raw strokes: 0 is "The", 1 and 2 are the two strokes of "everything", 3 is "is".
        // Export(2) thus starts on the second stroke of its word and still has to export both.
        ASSERT_TRUE(Open({{"The ", {"-T"}}, {"everything ", {"EFR", "THEUPBG"}}, {"is ", {"S"}}}));
    }
    std::string Rtf() const { return Path("Wrenfield copied outlines.rtf"); }
    std::string Dct() const { return Path("Wrenfield copied outlines.dct"); }
    // Runs the export; a result dialog that shows is closed with the boxes as given.
    bool Export(int raw, BOOL bDontShow = FALSE, BOOL bPlaySound = TRUE)
    {
        // The return value tells whether the result dialog appeared, which is how the quiet mode
        // tests tell the two modes apart.
        bool shown = false;
        QTimer closer;
        // A repeating timer, because the dialog may appear at some later moment or not at all. It
        // ends with this function.
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == "Export Outline")
                    if (auto* dlg = dynamic_cast<CExportOutlineDlg*>(CWnd::FromWidget(w))) {
                        shown = true;
                        // Copied out before the dialog is closed below. An export that shows no
                        // dialog leaves the texts of the one before.
                        m_rtfText = dlg->m_strRtfResult.GetString();
                        m_dctText = dlg->m_strDictResult.GetString();
                        // The boxes are set before the close because their state counts even when
                        // the dialog is left with IDCANCEL; the quiet mode test relies on this.
                        dlg->CheckDlgButton(IDC_EXPORT_DONT_SHOW, bDontShow);
                        dlg->CheckDlgButton(IDC_EXPORT_PLAY_SOUND, bPlaySound);
                        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
                    }
        });
        // Has to run before ExportOutline, which does not return while the result dialog is open.
        closer.start();
        view()->SetRawCurrent(raw);
        view()->ExportOutline();
        return shown;
    }
    std::string m_rtfText, m_dctText;
};

TEST_F(OutlineExportTest, TwoExportsReadBackAsTwoEntries)
{
    EXPECT_TRUE(Export(2));
    EXPECT_EQ("Wrenfield copied outlines.rtf\nSuccessfully exported outline to RTF.", m_rtfText);
    EXPECT_EQ("Wrenfield copied outlines.dct\nSuccessfully exported outline to Tessaly.", m_dctText);
    EXPECT_TRUE(Export(3));
    const std::string rtf = tesstest::ReadFile(Rtf());
    ASSERT_FALSE(rtf.empty());
    EXPECT_EQ(rtf.find("{\\rtf1"), 0u);
    // Counts the dictionary header in the file. One hit after two exports shows that the second
    // entry was added to the existing file and brought no second header. The ++p steps past each
    // hit so that it is not found again.
    EXPECT_EQ(1u, [&] { size_t n = 0; for (size_t p = 0; (p = rtf.find("\\cxdict", p)) != std::string::npos; ++p) ++n; return n; }());

    // The maintenance program's import reads both entries.
    const std::string imported = Path("imported.dct");
    CDictionary db;
    // A new, empty dictionary, so that whatever is read from it later came from the RTF file.
    db.Create(imported.c_str());
    CDictRecord* rs = db.OpenDictRecord(1);
    CFile file;
    ASSERT_TRUE(file.Open(Rtf().c_str(), CFile::modeRead));
    const RtfImportResult result = GlossaristImportRtf(rs, file, "Wrenfield copied outlines.rtf", nullptr);
    file.Close();
    db.CloseDictRecord(rs);
    db.Close();
    EXPECT_EQ(RtfImportResult::imported, result.outcome);
    EXPECT_EQ(2, result.tally.nEntries);
    // The keys are spelled the way GetStrDisplay writes them, with the hyphen, not as typed in
    // SetUp. The English has lost its trailing space.
    const std::map<std::string, std::string> expected{{"-EFR/TH-EUPBG", "everything"}, {"S", "is"}};
    EXPECT_EQ(expected, DictEntries(imported));
    EXPECT_EQ(expected, DictEntries(Dct()));
}

TEST_F(OutlineExportTest, ADuplicateOutlineReplacesTheDictionaryEntry)
{
    {
        CDictionary db;
        db.Create(Dct().c_str());
        CDictRecord* rs = db.OpenDictRecord(1);
        // The same outline as stroke 3 but with other English, so the export meets an entry that
        // already exists.
        rs->AddEntry(CSteno(CString("S"), 0), "was", CTranFlags(0), CTime32::GetTickCount(), 1, 0,
                     CTime32::GetTickCount());
        // The record set and the dictionary are closed before the export opens the same file.
        db.CloseDictRecord(rs);
        db.Close();
    }
    EXPECT_TRUE(Export(3));
    EXPECT_EQ((std::map<std::string, std::string>{{"S", "is"}}), DictEntries(Dct()));
}

TEST_F(OutlineExportTest, QuietModePlaysTheSoundAndShowsOnlyTheStatus)
{
    tessaudio::CFakeWaveBackend fake{1, 1};
    // Declared after the fake, so the scope ends first and never refers to a fake that is gone.
    tessaudio::CWaveBackendScope scope{fake};
    // The dialog's own box turns the messages off.
    EXPECT_TRUE(Export(2, TRUE, TRUE));
    EXPECT_EQ(0, view()->GetShowExportMessage());
    // The default is 1, so reading 0 proves that the choice was saved and not just kept in the
    // view.
    EXPECT_EQ(0u, AfxGetAppProfile()->GetProfileInt("StenoWindow", "Show Export Message", 1));

    EXPECT_FALSE(Export(3));
    EXPECT_EQ(CString("Outline successfully exported"), view()->GetExportStatusText());
    // The status is tied to the stroke it was exported from.
    EXPECT_EQ(3, view()->GetExportStatusStroke());
    EXPECT_EQ(1, fake.OpenCount(false));
    fake.Tick();
    EXPECT_FALSE(fake.Played().empty());

    // Without the sound: status only.
    view()->TogglePlayExportSound();
    EXPECT_FALSE(Export(0));
    // The count has not moved from 1, so the silent export opened nothing further.
    EXPECT_EQ(1, fake.OpenCount(false));
    // Messages back on: the dialog again.
    view()->ToggleShowExportMessage();
    EXPECT_TRUE(Export(0));
    // Strokes 2, 3 and 0 were exported, the last one twice. The repeat replaces its own entry,
    // which leaves three.
    EXPECT_EQ(3u, DictEntries(Dct()).size());
    Stop();  // the sound ends with the view, before the sound card goes
}

TEST_F(OutlineExportTest, AFileThatIsNotAnRtfDictionaryIsReportedAndKept)
{
    // Written before the first export, so the exporter finds a file in place that has no closing
    // brace to insert before.
    tesstest::WriteFile(Rtf(), "plain notes, not a dictionary\n");
    EXPECT_TRUE(Export(3));
    EXPECT_EQ("Wrenfield copied outlines.rtf\nThere was a problem exporting the outline to RTF.", m_rtfText);
    // The two targets succeed or fail separately: the dictionary still gets its entry when the RTF
    // file is refused.
    EXPECT_EQ("Wrenfield copied outlines.dct\nSuccessfully exported outline to Tessaly.", m_dctText);
    EXPECT_EQ("plain notes, not a dictionary\n", tesstest::ReadFile(Rtf()));
    EXPECT_NE(std::string(m_ui.LastMessage().GetString()).find("closing brace"), std::string::npos);
}

TEST_F(OutlineExportTest, AnEntryGoesBeforeTheLastBracePastTrailingWhiteSpace)
{
    EXPECT_TRUE(Export(2));
    std::string rtf = tesstest::ReadFile(Rtf());
    // Puts white space after the final brace, so the insertion point is no longer at the end of
    // the file.
    tesstest::WriteFile(Rtf(), rtf + "\r\n  \r\n");
    EXPECT_TRUE(Export(3));
    rtf = tesstest::ReadFile(Rtf());
    const size_t brace = rtf.find_last_of('}');
    // The tail after the last brace is kept exactly as it was.
    EXPECT_EQ("\r\n  \r\n", rtf.substr(brace + 1));
    EXPECT_LT(rtf.find("everything"), rtf.find("{\\*\\cxs S}"));
    // The new entry follows the earlier one and still lies inside the outermost group.
    EXPECT_LT(rtf.find("{\\*\\cxs S}"), brace);
}

}  // namespace

namespace {

// A dictionary file that is not a database: the failure goes to the result dialog, no
// exception past the command. A lessons folder that cannot be made is named once.
TEST_F(OutlineExportTest, FailuresReachTheResultDialog)
{
    tesstest::WriteFile(Dct(), "not a database");
    // Drops earlier messages, so what is collected comes from the next export alone.
    m_ui.Clear();
    EXPECT_TRUE(Export(3));
    EXPECT_EQ("Wrenfield copied outlines.rtf\nSuccessfully exported outline to RTF.", m_rtfText);
    EXPECT_EQ("Wrenfield copied outlines.dct\nThere was a problem exporting the outline to Tessaly.", m_dctText);
    // A file that cannot be opened as a dictionary is left as it was, not replaced by a new one.
    EXPECT_EQ("not a database", tesstest::ReadFile(Dct()));

    // A plain file now holds the name of the parent folder, so the folder "plain/Wrenfield" below
    // it cannot be created.
    tesstest::WriteFile(Path("plain"), "a file where the lessons folder should be");
    CTessalyData(0x2001F).SetWrenfieldTranscriptDir(Path("plain/Wrenfield").c_str());
    m_ui.Clear();
    EXPECT_TRUE(Export(2));
    EXPECT_EQ("Wrenfield copied outlines.rtf\nThere was a problem exporting the outline to RTF.", m_rtfText);
    EXPECT_EQ("Wrenfield copied outlines.dct\nThere was a problem exporting the outline to Tessaly.", m_dctText);
    int told = 0;
    // Both exports need the missing folder and both fail, yet only one message may start with this
    // text. Find gives 0 only when the text stands at the very beginning.
    for (const auto& m : m_ui.Messages())
        told += m.text.Find("The folder could not be created:") == 0 ? 1 : 0;
    EXPECT_EQ(told, 1);
}

}  // namespace
