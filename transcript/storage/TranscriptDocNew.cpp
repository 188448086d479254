// New documents, clearing an open transcript, applying a template from a page on, and the
// format fonts recorded for the interchange code.
#include "model/TranscriptDoc.h"
#include "storage/TemplateFile.h"

#include "afx/profile.h"
#include "afx/file.h"
#include "settings/TessalyData.h"

#include <cmath>

namespace {

// Builds the document's starting state and lays template settings over it. DoNewDocument and
// ClearOpenedTranscript both empty the text, put in one blank page with one blank line, read the
// default template if there is one, and only then set the reduced-print and index settings.
// ApplyTemplate works on an open transcript instead: it reads the template into a holding
// structure first and changes the document from a given page on, while the earlier pages keep
// their styles under new names. SaveTranscriptFormatInfo goes the other way and records font ids
// found in the current text.
constexpr const char* kIndexSection = "PrintIndex";

CString Progress(const char* pszStep)
{
    return CString("New Transcript Doc ") + pszStep;
}

// Yields only a path. Both callers test with CFile::GetStatus whether a template is really there.
CString DefaultTemplatePath()
{
    CTessalyData data(KEY_READ | KEY_WRITE);
    return data.GetTranscriptDir() + "\\Default.dtm";
}

}  // namespace

// Both callers run this after the default template was read, so these values win over what the
// template may have put in the same fields. ApplyTemplate does not come here and takes its values
// from the template.
void CTranscriptDoc::SetReducedDefaults()
{
    m_nReduce4MarginTop = 720;
    m_nReduce4MarginBottom = 720;
    m_nReduce4MarginLeft = 360;
    m_nReduce4MarginRight = 360;
    m_nReduce4CropTop = m_nReduce4CropBottom = m_nReduce4CropLeft = m_nReduce4CropRight = 0;
    m_nReduce4AutoCrop = 0;
    m_nReduce4AutoCropPage = 1;
    m_nReduce4Gutter = 360;
    m_nReduce4GutterType = 0;
    m_nReduce4PageOrder = 1;
    m_ReducedHeader.RemoveAllLines();
    m_ReducedFooter.RemoveAllLines();
    m_nReducedHeaderTop = 288;
    m_nReducedHeaderBottom = 720;
    m_nReducedFooterTop = 15120;
    m_nReducedFooterBottom = 15552;
    m_nReducedHeaderCenter = 1;
    m_nReducedFooterCenter = 1;
    m_nIndexHeaderCenter = 1;
    m_nIndexFooterCenter = 1;
    m_IndexHeader.RemoveAllLines();
    m_IndexFooter.RemoveAllLines();
}

// With bWithYPos 0 the vertical position of the page number stays as it is. DoNewDocument passes
// 1, ClearOpenedTranscript passes 0.
void CTranscriptDoc::SetIndexPagePropFromProfile(int bWithYPos)
{
    CAppProfile* app = AfxGetAppProfile();
    CTessPageProp& p = m_IndexPageProp;
    p.SetShowPageNumbers(static_cast<int>(app->GetProfileInt(kIndexSection, "PrintPageNumbers", 1)));
    p.SetPageNumPrefix(app->GetProfileString(kIndexSection, "PageNumPrefix", ""));
    p.SetPageNumText(app->GetProfileString(kIndexSection, "PageNumText", ""));
    p.SetNewPageNumber(static_cast<int>(app->GetProfileInt(kIndexSection, "NewPageNumber", -1)));
    p.SetPageNumberXPosFrom(static_cast<int>(app->GetProfileInt(kIndexSection, "XPosFrom", 1)));
    p.SetPageNumberXPos(static_cast<int>(app->GetProfileInt(kIndexSection, "XPos", 10080)));
    p.SetPageNumberFontID(static_cast<BYTE>(app->GetProfileInt(kIndexSection, "FontID", 0)));
    if (bWithYPos)
        p.SetPageNumberYPos(static_cast<int>(app->GetProfileInt(kIndexSection, "YPos", 720)));
}

// Leaves the document without a single page, so both callers insert a blank page and line
// afterwards. Styles, page properties, fonts and headers are not touched here; DoNewDocument
// clears those itself, and ClearOpenedTranscript lets them stand.
void CTranscriptDoc::EmptyTextAndLists()
{
    m_Pages.RemoveAll();
    m_StenoInfo.RemoveAll();
    m_Witnesses.RemoveAll();
    m_Bookmarks.RemoveAll();
    m_Exhibits.RemoveAll();
    m_Objections.RemoveAll();
    m_BatchSpells.RemoveAll();
    m_Examinations.RemoveAll();
    m_IndexItems.RemoveAll();
    m_AutoCorrects.RemoveAll();
}

BOOL CTranscriptDoc::OnNewDocument()
{
    DebugMessage("CTranscriptDoc::OnNewDocument", 1);
    return DoNewDocument(TRUE);
}

int CTranscriptDoc::DoNewDocument(int bUseTemplate)
{
    DebugMessage(Progress("1"), 1);
    UpdateAllViews(nullptr, HintNewDocumentInitialised);
    DebugMessage(Progress("2"), 1);
    // The qualified call goes to the base class and so does not come back through the override
    // above. If it fails, nothing below has been reset yet.
    if (!CDocument::OnNewDocument())
        return 0;
    DebugMessage(Progress("3"), 1);
    CAppProfile* app = AfxGetAppProfile();
    m_nIndexHeaderHeight = static_cast<int>(app->GetProfileInt(kIndexSection, "HeaderHeight", 50));
    m_nIndexFooterHeight = static_cast<int>(app->GetProfileInt(kIndexSection, "FooterHeight", 50));

    ClearUndo();
    m_nLastStenoLinkPos = 0;
    GetPrintPageHeight();
    // 850 * 144 / 10 gives 12240.
    m_nPageWidth = MulDiv(850, 144, 10);

    m_ParaProps.RemoveAll();
    m_PageProps.RemoveAll();
    EmptyTextAndLists();
    m_RawStenoInfo.RemoveAll();

    m_bUseCharPerInch = 1;
    m_bUseCharPerLine = 0;
    SetDefaultCPI(9.0, 1);

    DebugMessage(Progress("4"), 1);
    m_Headers.RemoveAll();
    // The font table restarts with entry 0 alone. It has to be filled before the time stamp font
    // below is copied from it.
    m_nNumFonts = 1;
    m_Fonts[0] = CTessFont();
    m_Fonts[0].MakeDefaultFont();

    DebugMessage(Progress("5"), 1);
    AddParaStyles();

    DebugMessage(Progress("6"), 1);
    // The line goes into page 0, so the page has to exist first.
    InsertBlankPage(0);
    InsertBlankLine(CDocPosition(0, 0, 0));

    CTessPageProp page;
    // A copy, so that the smaller height does not change entry 0 itself.
    CTessFont small = m_Fonts[0];
    small.SetHeight(-160);
    page.SetTimeStampFontID(AddFont(small));
    m_PageProps.Add(page);

    DebugMessage(Progress("7"), 1);
    if (bUseTemplate)
    {
        // Cleared first and set only after ArchiveTemplate has returned, so a template that is
        // absent or fails leaves it 0. When bUseTemplate is 0 the flag keeps its earlier value.
        m_bDefaultTemplate = 0;
        try
        {
            const CString path = DefaultTemplatePath();
            DebugMessage(Progress("7.1"), 1);
            CFileStatus status;
            // A missing template is no error: the built-in settings made above simply stay.
            if (CFile::GetStatus(path, status))
            {
                DebugMessage(Progress("7.2"), 1);
                CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
                // Declared after the file, so it is destroyed before it, also when the read
                // throws.
                CArchive ar(&file, CArchive::load, 4096);
                DebugMessage(Progress("7.3"), 1);
                ArchiveTemplate(ar);
                DebugMessage(Progress("7.4"), 1);
                m_bDefaultTemplate = 1;
            }
        }
        catch (CException&)
        {
            // A template that fails to load does not fail the new document. The user is told, and
            // the setup goes on from step 8.
            CString text;
            if (!text.LoadString(781))
                text = "There was a problem loading your default template.";
            AfxMessageBox(text);
        }
    }

    DebugMessage(Progress("8"), 1);
    SetReducedDefaults();
    SetIndexPagePropFromProfile(1);

    DebugMessage(Progress("9"), 1);
    m_strExhibitsPath.Empty();
    m_bNumberQuestions = 0;
    m_dwStartingQuestionNum = 1;
    m_strMediaPathName.Empty();
    m_strAudioPath.Empty();
    m_strVideoPath.Empty();
    m_cBirdCageSeparator = ')';
    SetModifiedSinceAutoSave(1);
    m_SpeakerPickList.ResetOrder("", "");

    DebugMessage(Progress("10"), 1);
    // Sent only when every field is set; the hint at the start told the views that the reset was
    // beginning.
    UpdateAllViews(nullptr, HintNewDocument);
    return 1;
}

// A lighter reset than DoNewDocument: paragraph styles, page properties, fonts and headers are not
// cleared here, and no view is told. An exception from reading the template is not caught, so it
// reaches the caller after the text has already been emptied.
void CTranscriptDoc::ClearOpenedTranscript()
{
    ClearUndo();
    m_nLastStenoLinkPos = 0;
    EmptyTextAndLists();
    m_bUseCharPerInch = 1;
    InsertBlankPage(0);
    InsertBlankLine(CDocPosition(0, 0, 0));

    m_bDefaultTemplate = 0;
    const CString path = DefaultTemplatePath();
    CFileStatus status;
    if (CFile::GetStatus(path, status))
    {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        CArchive ar(&file, CArchive::load, 4096);
        ArchiveTemplate(ar);
        m_bDefaultTemplate = 1;
    }
    SetReducedDefaults();
    SetIndexPagePropFromProfile(0);
    m_strExhibitsPath.Empty();
    m_bNumberQuestions = 0;
    m_dwStartingQuestionNum = 1;
}

// Applies the template from page nFirstPage on, counted from 0: with 3, pages 0 to 2 keep their
// look. Zero or a negative number means the whole document. Whatever can refuse the template,
// namely the page number, the template's layout and the room for fonts, is checked before the
// document is changed.
void CTranscriptDoc::ApplyTemplate(CArchive& ar, int nFirstPage)
{
    const int P = nFirstPage;
    // The page style the template's record is read into: that of the last page kept.
    CTessPageProp seed;
    if (P > 0)
    {
        // P equal to the page count is allowed. Every page is then kept, but the styles, page size
        // and footer still change.
        if (P > GetNumPages())
            AfxThrowInvalidArgException();
        seed = GetPageProp(P - 1);
    }
    CTemplateContents t;
    // Reads into t and not into the document, so returning from here leaves the transcript's
    // contents alone.
    if (!ReadTemplateContents(ar, t, seed, false))
    {
        if (t.nLayout > CTemplateContents::NewestLayout)
        {
            AfxMessageBox("You need a newer version of this program to read this template");
            UpdateAllViews(nullptr, HintTemplateRead);
        }
        else
            AfxMessageBox("Apply Template does not work with older templates.");
        return;
    }
    // Counts the fonts the table lacks before one is added. A font listed twice counts twice, so
    // the total may be too high but not too low.
    int nNew = 0;
    for (const CTessFont& f : t.AllFonts())
        nNew += FindFont(f) == NoFont;
    // Ids must stay below NoFont, which is the answer FindFont gives for a font it does not have.
    if (m_nNumFonts + nNew > NoFont)
        AfxThrowArchiveException(CArchiveException::badIndex);

    const int F = t.nVersion;
    // Older templates leave the document's question numbering as it is.
    if (F >= 171)
    {
        m_bNumberQuestions = t.bNumberQuestions;
        m_dwStartingQuestionNum = t.dwStartingNum;
    }

    // Styles: replaced by name from page P on, or appended.
    CArray<CTessParaProp, const CTessParaProp&> old;
    // Copied before the loop below overwrites entries. The index in this copy matches the style
    // ids that the lines still carry.
    if (P > 0)
        old.Copy(m_ParaProps);
    for (size_t i = 0; i < t.styles.size(); ++i)
    {
        CTessParaProp style = t.styles[i];
        CTessFont font = t.styleFonts[i];
        const BYTE byFont = AddFont(font);
        // The font id stored in the template means nothing in this document's table, so the id
        // AddFont gives replaces it.
        style.SetFontID(byFont);
        const short nFound = FindParaPropID(style.GetName());
        if (nFound >= 0)
        {
            // Called while the entry still holds the old style. Replacing the entry in place
            // afterwards keeps its index, so paragraphs that refer to it need no new id.
            ChangeParagraphDefaultFont(nFound, byFont, P);
            m_ParaProps[nFound] = style;
        }
        else
            m_ParaProps.Add(style);
    }

    // The pages before P keep their styles under new names.
    if (P > 0)
    {
        for (CTessParaProp& s : old)
        {
            // Trailing digits are cut off and counting goes on from them. "Text2" becomes base
            // "Text" with n = 2, so "Text3" is tried first, then "Text4". "Text" has no digits,
            // gives n = 0 and starts at "Text1".
            CString base = s.GetName();
            int end = base.GetLength();
            while (end > 0 && base[end - 1] >= '0' && base[end - 1] <= '9')
                --end;
            const int n = end < base.GetLength() ? atoi(base.Mid(end)) : 0;
            base = base.Left(end);
            for (int k = n + 1;; ++k)
            {
                CString name;
                name.Format("%s%d", static_cast<const char*>(base), k);
                if (FindParaPropID(name) < 0)
                {
                    s.SetName(name);
                    break;
                }
            }
        }
        // The old and new style id of the paragraph being walked through; -1 while there is
        // nothing to carry over to its further lines.
        short nOld = -1, nNewID = -1;
        for (CDocPosition pos(0, 0, 0); pos.Page() < P && pos.Page() < GetNumPages();)
        {
            // Also steps over a page that has no lines.
            if (pos.Line() >= GetPageNumLines(pos.Page()))
            {
                ++pos.Page();
                pos.Line() = 0;
                continue;
            }
            // Read before SetParaPropID changes it, since it has to be compared with the old id.
            const short id = LineGetParaPropID(pos);
            if (IsParagraph(pos))
            {
                nOld = nNewID = -1;
                if (id >= 0 && id < old.GetSize())
                {
                    nOld = id;
                    // A renamed style joins the document's list only when a kept paragraph uses
                    // it; later paragraphs find it by name.
                    nNewID = FindParaPropID(old[id].GetName());
                    if (nNewID < 0)
                        nNewID = AddParaProp(old[id]);
                    SetParaPropID(pos, nNewID);
                }
            }
            else if (nOld >= 0 && id == nOld)
                SetParaPropID(pos, nNewID);  // the rest of the paragraph goes with its first line
            ++pos.Line();
        }
    }

    // Page styles: those of the pages kept, then the template's for every page from P on.
    std::vector<CTessPageProp> kept;
    // Copied out first, because the list their ids refer to is emptied next. Each kept page then
    // gets the id of its re-added entry.
    for (int page = 0; page < P; ++page)
        kept.push_back(GetPageProp(page));
    m_PageProps.RemoveAll();
    for (int page = 0; page < P; ++page)
        SetPagePropID(page, AddPageProp(kept[static_cast<size_t>(page)]));
    CTessPageProp page = t.pageProp;
    page.SetLineNumberFontID(AddFont(t.lineNumberFont));
    page.SetPageNumberFontID(AddFont(t.pageNumberFont));
    page.SetTimeStampFontID(AddFont(t.timeStampFont));
    page.SetNewPageNumber(-1);
    const int nPageStyle = AddPageProp(page);
    // A negative P passes the earlier checks, so it is raised to 0 here.
    for (int p = std::max(P, 0); p < GetNumPages(); ++p)
        SetPagePropID(p, nPageStyle);

    m_nPageHeight = t.nPageHeight;
    m_nPageWidth = t.nPageWidth;
    ApplyTemplateGroup(t.footer, m_Footer);
    if (t.nLayout >= 2)
    {
        // The order must match that of t.reduced, since the loop pairs the two by index.
        // m_nReduce4AutoCrop is not among them and keeps its value.
        int* const fields[] = {&m_nReduce4MarginTop, &m_nReduce4MarginBottom, &m_nReduce4MarginLeft,
                               &m_nReduce4MarginRight, &m_nReduce4CropTop, &m_nReduce4CropBottom,
                               &m_nReduce4CropLeft, &m_nReduce4CropRight, &m_nReduce4AutoCropPage,
                               &m_nReduce4Gutter, &m_nReduce4GutterType, &m_nReduce4PageOrder};
        for (int i = 0; i < 12; ++i)
            *fields[i] = t.reduced[i];
    }
    if (F < 90)
    {
        m_nReducedHeaderCenter = m_nReducedFooterCenter = 1;
        m_ReducedHeader.RemoveAllLines();
        m_ReducedFooter.RemoveAllLines();
        m_bUseCharPerInch = m_bUseCharPerLine = 0;
    }
    else
    {
        ApplyTemplateGroup(t.reducedHeader, m_ReducedHeader);
        ApplyTemplateGroup(t.reducedFooter, m_ReducedFooter);
        m_nReducedHeaderCenter = t.nReducedHeaderCenter;
        m_nReducedFooterCenter = t.nReducedFooterCenter;
        // Version 100 gives 0 for characters per inch, and version 150 takes the template's flag.
        // Both get the default of 9.0.
        if (F < 206)
        {
            m_bUseCharPerInch = F < 121 ? 0 : t.nUseCPI;
            m_bUseCharPerLine = 0;
            SetDefaultCPI(9.0, 1);
        }
        else
        {
            m_bUseCharPerInch = t.nUseCPI;
            m_bUseCharPerLine = t.nUseCPL;
            // A value that is infinite, not a number, zero or negative is passed over, and the
            // document's present default stays.
            if (std::isfinite(t.dCPI) && t.dCPI > 0)
                m_dDefaultCPI = t.dCPI;
            if (std::isfinite(t.dCPL) && t.dCPL > 0)
                m_dDefaultCPL = t.dCPL;
        }
        if (t.bIndexPageProp)
            m_IndexPageProp = t.indexPageProp;
    }
}

void CTranscriptDoc::SaveTranscriptFormatInfo()
{
    // Indexes into m_byFormatFontIDs: Answer is 0 and Text is 5, so changing the order changes
    // which slot holds which font.
    enum { Answer, Question, By, Footer, Header, Text };
    // The text font is taken from the first line of page 0, so a document without one cannot be
    // recorded.
    if (GetNumPages() == 0 || m_Pages[0].GetNumLines() == 0)
        AfxThrowInvalidArgException();
    m_byFormatFontIDs[Question] = GetFontIDOfString("Q.");
    m_byFormatFontIDs[Answer] = GetFontIDOfString("A.");
    m_byFormatFontIDs[By] = GetFontIDOfString("BY");
    const BYTE byText = m_Pages[0].GetLine(0).GetFirstChar().GetFontID();
    m_byFormatFontIDs[Text] = byText;
    m_byFormatFontIDs[Footer] = m_Footer.GetNumLines() > 0 ? m_Footer.GetLine(0).GetFirstChar().GetFontID() : byText;
    CDocPosition end(0, 0, 0);
    MovePosEndOfDoc(end);
    // The header in force at the end of the document is the one recorded. With no header there, or
    // an id that matches none in the list, the text font stands in.
    const int nHeader = GetHeaderID(end);
    BYTE byHeader = byText;
    for (const CTessHeader& h : m_Headers)
        if (nHeader >= 0 && h.GetID() == nHeader)
        {
            CTessStringGroup lines = h.GetDsgRef();
            if (lines.GetNumLines() == 0)
                AfxThrowInvalidArgException();
            byHeader = lines.GetLine(0).GetFirstChar().GetFontID();
            break;
        }
    m_byFormatFontIDs[Header] = byHeader;
}
