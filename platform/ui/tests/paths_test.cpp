// Paths chosen in the Qt file dialog reach the files they name, through the Windows-1252 paths
// of the suite.
#include "ui/qtui.h"

#include "afx.h"
#include "afx/document.h"

#include "tess_test.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Answers the next file dialog by choosing fileName (UTF-8, in the dialog's folder).
void AnswerFileDialog(const std::string& fileName)
{
    // Held by a shared pointer that the lambda captures too, because the timers run it after this
    // function has returned.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [fileName, poll]() {
        // FileDialog blocks in the dialog's own event loop, so the answer has to come from a
        // timer. Until the dialog is up there is nothing to answer, and the poll tries again after
        // 5 ms.
        if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dlg->selectFile(QString::fromStdString(fileName));
            // accept() is protected in QFileDialog but public in QDialog; being virtual, it still
            // runs the file dialog's version.
            static_cast<QDialog*>(dlg)->accept();
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

CString Choose(CQtUserInterface& ui, const std::string& dir, const std::string& fileName, BOOL bOpen)
{
    CFileDialogRequest req;
    req.bOpen = bOpen;
    req.strInitialDir = AfxPathFromFs(dir);
    // Queued before the call below, which does not return until the dialog is answered.
    AnswerFileDialog(fileName);
    CFileDialogResult result;
    EXPECT_TRUE(ui.FileDialog(req, result));
    return result.paths.empty() ? CString() : result.paths[0];
}

class CBytesDoc : public CDocument
{
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_text;
        else
            ar >> m_text;
    }
    CString m_text;
};

TEST(PathsFromDialogs, AWesternNameIsSavedOpenedListedAndRemoved)
{
    const std::string dir = tesstest::NewDir("dlgpaths");
    // UTF-8 as on disk. Each accented letter, the apostrophe and the sharp s turn into one
    // Windows-1252 byte, for example C3 A9 into E9. The literal is split because \x9F would
    // otherwise take in the following e.
    const std::string fsName = "D\xC3\xA9position M\xC3\xBCller\xE2\x80\x99s Stra\xC3\x9F" "e.trn";
    CQtUserInterface ui;

    const CString saveAs = Choose(ui, dir, fsName, FALSE);
    EXPECT_EQ(saveAs, AfxPathFromFs(dir) + "/D\xE9position M\xFCller\x92s Stra\xDF" "e.trn");
    CBytesDoc doc;
    doc.m_text = "Q. Where were you?";
    ASSERT_TRUE(doc.OnSaveDocument(saveAs));
    ASSERT_TRUE(std::filesystem::exists(dir + "/" + fsName));

    const CString opened = Choose(ui, dir, fsName, TRUE);
    ASSERT_EQ(opened, saveAs);
    CBytesDoc again;
    ASSERT_TRUE(again.OnOpenDocument(opened));
    EXPECT_EQ(again.m_text, "Q. Where were you?");

    CFileFind find;
    ASSERT_TRUE(find.FindFile(AfxPathFromFs(dir) + "\\*.trn"));
    // GetFilePath is valid only after a FindNextFile call, so FindFile alone is not enough.
    find.FindNextFile();
    EXPECT_EQ(find.GetFilePath(), opened);
    CFile::Remove(find.GetFilePath());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(PathsFromDialogs, AGreekNameIsRefusedWithAMessageNamingIt)
{
    const std::string dir = tesstest::NewDir("dlggreek");
    // Six Greek letters of two bytes each; none exists in Windows-1252, so each becomes one
    // question mark.
    const std::string fsName = "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE.trn";
    tesstest::WriteFile(dir + "/" + fsName, "not ours");
    CQtUserInterface ui;
    const CString chosen = Choose(ui, dir, fsName, TRUE);
    EXPECT_EQ(chosen, AfxPathFromFs(dir) + "/??????.trn");

    CScriptedUI scripted;
    CUIScope scope(&scripted);
    CBytesDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(chosen));
    const CString msg = scripted.LastMessage();
    EXPECT_NE(msg.Find(chosen), -1) << msg.GetString();
    EXPECT_NE(msg.Find("cannot show"), -1) << msg.GetString();
    EXPECT_EQ(tesstest::ReadFile(dir + "/" + fsName), "not ours");
}

}  // namespace
