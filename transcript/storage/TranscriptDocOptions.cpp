// The document options: character spacing, the audio and exhibits files, question numbers and
// the rights the document grants the transcript viewer.
#include "model/TranscriptDoc.h"
#include "storage/DocDialogs.h"

namespace {

// The viewer rights and the order the dialog's check boxes take them in.
constexpr WORD kAllowPrinting = 1;
constexpr WORD kAllowReduced = 2;
constexpr WORD kAllowIndex = 4;
constexpr WORD kAllowCopying = 8;

// A path without a dot gives an empty string, not the path itself, so two such paths compare equal
// in the caller.
CString WithoutExtension(const CString& strPath)
{
    const int dot = strPath.ReverseFind('.');
    return dot < 0 ? CString() : strPath.Left(dot);
}

// Setting a bit twice or clearing an absent one changes nothing: 5 with bit 8 on gives 13, and 5
// with bit 4 off gives 1.
WORD WithBit(WORD w, WORD bit, int bOn)
{
    return static_cast<WORD>(bOn ? (w | bit) : (w & ~bit));
}

}  // namespace

void CTranscriptDoc::EditDocOptions(CDocPosition pos)
{
    CKRDocOptionsDlg dlg(nullptr);

    // Per line is tested first, so it wins if both flags are set.
    if (IsUsingCharPerLine())
        dlg.m_nWidthMode = CKRDocOptionsDlg::WidthCharsPerLine;
    else if (IsUsingCharPerInch())
        dlg.m_nWidthMode = CKRDocOptionsDlg::WidthCharsPerInch;
    else
        dlg.m_nWidthMode = CKRDocOptionsDlg::WidthFontSpacing;
    dlg.m_dCPI = GetDefaultCPI();
    dlg.m_dCPL = GetDefaultCPL();

    dlg.m_bAllowCopying = IsAllowed(kAllowCopying);
    dlg.m_bAllowIndexPrinting = IsAllowed(kAllowIndex);
    dlg.m_bAllowPrinting = IsAllowed(kAllowPrinting);
    dlg.m_bAllowReducedPrinting = IsAllowed(kAllowReduced);

    // The audio file is shown only when it is not the one beside the transcript.
    const CString strMedia = GetMediaPathName(pos);
    // Extensions are left out of the comparison: "x.trn" and "x.wav" in one folder both reduce to
    // the same base, and the dialog's field then stays empty.
    if (WithoutExtension(GetPathName()) != WithoutExtension(strMedia))
        dlg.m_strAudioFile = strMedia;
    dlg.m_bSetAudioLocation = IsMediaAvailable(pos);

    dlg.m_strExhibitsFile = GetExhibitsPathName();
    dlg.m_bShowQuestionNumbers = IsNumberQuestions();
    dlg.m_nStartingNumber = static_cast<int>(GetStartingNum());

    if (dlg.DoModal() != IDOK)
        return;

    // Cancel has already returned, so OK alone marks the document modified, even when no value was
    // changed.
    SetModifiedFlag(TRUE);
    switch (dlg.m_nWidthMode)
    {
    case CKRDocOptionsDlg::WidthCharsPerInch:
        SetUseCharPerLine(FALSE);
        SetUseCharPerInch(TRUE);
        SetDefaultCPI(dlg.m_dCPI, TRUE);
        break;
    case CKRDocOptionsDlg::WidthCharsPerLine:
        // The per-inch flag is left as it is here; the per-line test made first when the dialog is
        // filled still selects this mode.
        SetUseCharPerLine(TRUE);
        SetDefaultCPL(dlg.m_dCPL, TRUE);
        break;
    default:
        SetUseCharPerLine(FALSE);
        SetUseCharPerInch(FALSE);
        break;
    }
    UpdateAllViews(nullptr, HintLayoutChanged);

    // Starting from the stored word keeps any bits outside these four: 19 with printing off and
    // reduced printing on becomes 18.
    WORD w = GetViewerPermissions();
    w = WithBit(w, kAllowCopying, dlg.m_bAllowCopying);
    w = WithBit(w, kAllowPrinting, dlg.m_bAllowPrinting);
    w = WithBit(w, kAllowIndex, dlg.m_bAllowIndexPrinting);
    w = WithBit(w, kAllowReduced, dlg.m_bAllowReducedPrinting);
    SetViewerPermissions(w);

    // With the box cleared, a path still in the field is dropped and an empty one is stored.
    CString strMediaPath = dlg.m_bSetAudioLocation ? dlg.m_strAudioFile : CString();
    SetMediaPathName(strMediaPath);

    SetExhibitsPathName(dlg.m_strExhibitsFile);
    SetNumberQuestions(dlg.m_bShowQuestionNumbers);
    SetStartingNum(static_cast<unsigned long>(dlg.m_nStartingNumber));
    SetModifiedFlag(TRUE);
}
