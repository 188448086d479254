/*
 * Keeps the student's practice strokes in a list beside the lesson and writes that list out as RTF
 * or steno files. Live strokes are appended under the document lock and announced to the views,
 * and the indexed methods then read, change, insert or remove single entries. Saving asks for a
 * name, picks the writer by the extension of that name, and both writers run through
 * WritePracticeFile, which loops over the strokes and commits an atomic file at the end.
 */
#include "HalvetteDoc.h"

#include "afx/file.h"
#include "afx/strres.h"
#include "afx/sync.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "ui/filedialog.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CHalvetteDoc, CCorvanaDoc)

namespace {

constexpr UINT IDS_SAVE_RTF_ERROR = 133;
constexpr UINT IDS_SAVE_STN_ERROR = 134;

const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_SAVE_RTF_ERROR, "Error saving the user outlines as a RTF file."},
    {IDS_SAVE_STN_ERROR, "Error saving the user outlines as a Tessaly steno file."},
};
const CStringTableRegistrar g_strings("Wrenfield", kStrings);

// Bit 24 of a stroke's packed value; WriteStenoFile sets it in each record it writes.
constexpr UINT kStudentFlag = 0x01000000u;

}  // namespace

CHalvetteDoc::CHalvetteDoc()
{
    // The layout is read once here; WriteRtfSteno later uses this stored value and does not ask
    // the settings again.
    CTessalyData data(0x2001F);
    m_nStenoLayout = data.GetStenoKeyboardLayout();
}

CHalvetteDoc::~CHalvetteDoc() = default;

CString CHalvetteDoc::GetMediaExtension()
{
    return ".wav";
}

void CHalvetteDoc::CheckPracticeIndex(int i, bool bInsert) const
{
    // Insertion accepts one index more than access does: with 3 strokes, 0 to 2 can be read but 0
    // to 3 can be inserted at. In an empty list only an insertion at 0 passes.
    const int limit = m_practiceStrokes.GetSize() + (bInsert ? 1 : 0);
    if (i < 0 || i >= limit)
        AfxThrowInvalidArgException();
}

void CHalvetteDoc::AddPracticeStroke(CStroke stroke)
{
    CDocTranInfo info(stroke, CTranFlags(0));
    info.SetState(static_cast<CDocTranInfo::STROKESTATE>(PracticeWritten));
    {
        // The inner block ends the lock before UpdateAllViews, so the views do not handle the hint
        // while this method holds it.
        CSingleLock lock(&m_DocLock, TRUE);
        m_practiceStrokes.Add(info);
    }
    UpdateAllViews(nullptr, HintPracticeStrokeAdded, nullptr);
}

int CHalvetteDoc::GetPracticeStrokeCount() const
{
    return static_cast<int>(m_practiceStrokes.GetSize());
}

CStroke CHalvetteDoc::GetPracticeStroke(int i) const
{
    if (i < 0 || i >= GetPracticeStrokeCount())
        return CStroke();
    return m_practiceStrokes[i].GetStroke();
}

CTime32 CHalvetteDoc::GetPracticeStrokeTime(int i) const
{
    if (i < 0 || i >= GetPracticeStrokeCount())
        return CTime32(0);
    return m_practiceStrokes[i].GetStroke().GetTimeStamp();
}

int CHalvetteDoc::GetPracticeStrokeState(int i) const
{
    CheckPracticeIndex(i);
    return static_cast<int>(m_practiceStrokes[i].GetState());
}

void CHalvetteDoc::SetPracticeStrokeState(int i, int nState)
{
    CheckPracticeIndex(i);
    m_practiceStrokes[i].SetState(static_cast<CDocTranInfo::STROKESTATE>(nState));
}

int CHalvetteDoc::GetPracticeStenoLink(int i) const
{
    CheckPracticeIndex(i);
    return m_practiceStrokes[i].GetStenoLink();
}

CDocTranInfo CHalvetteDoc::GetPracticeTranInfo(int i) const
{
    CheckPracticeIndex(i);
    return m_practiceStrokes[i];
}

void CHalvetteDoc::SetPracticeTranInfo(int i, const CDocTranInfo& info)
{
    CheckPracticeIndex(i);
    m_practiceStrokes[i] = info;
}

void CHalvetteDoc::InsertPracticeStroke(int i, const CDocTranInfo& info)
{
    CheckPracticeIndex(i, true);
    m_practiceStrokes.InsertAt(i, info);
}

void CHalvetteDoc::RemovePracticeStroke(int i)
{
    CheckPracticeIndex(i);
    m_practiceStrokes.RemoveAt(i);
}

void CHalvetteDoc::ClearPracticeStrokes()
{
    m_practiceStrokes.RemoveAll();
}

void CHalvetteDoc::MarkPracticeStrokesDone()
{
    // Locking comes before the count is read, so AddPracticeStroke cannot append between the count
    // and the loop.
    CSingleLock lock(&m_DocLock, TRUE);
    for (int i = GetPracticeStrokeCount() - 1; i >= 0; --i) {
        const int state = static_cast<int>(m_practiceStrokes[i].GetState());
        if (state != PracticePause && state != PracticeDone)
            m_practiceStrokes[i].SetState(static_cast<CDocTranInfo::STROKESTATE>(PracticeDone));
    }
}

BOOL CHalvetteDoc::SavePracticeStrokes(CString strExtension)
{
    // The proposed name is the title without its last extension.
    CString name = GetTitle().Left(259);
    // Only the last dot counts: "Lesson 4.1.abc" proposes "Lesson 4.1".
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    const bool bRtfDialog = strExtension == "rtf";
    const char* const filter = bRtfDialog ? "RTF Steno Files (*.rtf)|*.rtf||" : "Tessaly Steno Files (*.stn)|*.stn||";
    CFileDialog dlg(FALSE, strExtension, name, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter);
    const CString title = bRtfDialog ? "Save As RTF Steno File" : "Save As Tessaly Steno File";
    CString folder;
    {
        CTessalyData data(0x2001F);
        folder = data.GetTranscriptDir();
    }
    // The dialog structure stores bare pointers, so title and folder must be locals that live
    // until DoModal returns.
    dlg.m_ofn.lpstrTitle = title;
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK)
        return FALSE;

    // The format follows the chosen name's extension, not the dialog that was opened.
    const CString path = dlg.GetPathName();
    // The requested extension is only the fallback. Searching for the dot after the last separator
    // keeps folder names out of it: "D:\a.b\drill" has no extension and keeps the requested one,
    // while "D:\a.b\drill.RTF" gives "RTF", which the comparison below accepts because it ignores
    // case. Every extension other than rtf gets the steno format.
    CString ext = strExtension;
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const CString fileName = path.Mid(slash + 1);
    const int nameDot = fileName.ReverseFind('.');
    if (nameDot >= 0)
        ext = fileName.Mid(nameDot + 1);
    if (ext.CompareNoCase("rtf") == 0) {
        if (!WriteRtfSteno(path)) {
            AfxMessageBox(IDS_SAVE_RTF_ERROR, MB_OK);
            return FALSE;
        }
        return TRUE;
    }
    if (!WriteStenoFile(path)) {
        AfxMessageBox(IDS_SAVE_STN_ERROR, MB_OK);
        return FALSE;
    }
    return TRUE;
}

template <class Write>
BOOL CHalvetteDoc::WritePracticeFile(LPCTSTR lpszPath, Write pWrite)
{
    CAtomicFile file;
    if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite))
        return FALSE;
    try {
        // With no strokes the loop does nothing and Commit still runs, so an empty list gives an
        // empty file and TRUE.
        for (int i = 0; i < GetPracticeStrokeCount(); ++i)
            pWrite(file, m_practiceStrokes[i].GetStroke());
        file.Commit();
    } catch (CFileException&) {
        // A CFileException from writing a stroke or from Commit arrives here, and the unfinished
        // output is given up.
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

BOOL CHalvetteDoc::WriteRtfSteno(LPCTSTR lpszPath)
{
    const short layout = m_nStenoLayout;
    return WritePracticeFile(lpszPath, [layout](CFile& file, const CStroke& stroke) { stroke.WriteRtf(&file, layout); });
}

BOOL CHalvetteDoc::WriteStenoFile(LPCTSTR lpszPath)
{
    // The stroke is taken by value, so the flag goes into the written copy and the stored stroke
    // stays unchanged.
    return WritePracticeFile(lpszPath, [](CFile& file, CStroke stroke) {
        stroke.SetUINT(stroke.GetUINT() | kStudentFlag);
        stroke.WriteStn(&file);
    });
}
