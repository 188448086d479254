// Bringing another file's text into the document: include files (a transcript or an RTF file)
// inserted at a position, the automatic include at the end of the document, and the partial
// files whose pages are appended.
#include "model/TranscriptDoc.h"
#include "rtf/RtfParser.h"
#include "settings/TessalyData.h"
#include "storage/RtfTranscriptClient.h"

#include "afx/profile.h"

#include <algorithm>

namespace
{

// A transcript read only for the text it gives.
class CIncludedDoc : public CTranscriptDoc
{
public:
    CIncludedDoc() { m_bAutoDelete = FALSE; }
};

// The number of steno links that stand right before the character at pos (after the text before it).
int LinksBefore(CTranscriptDoc& doc, const CDocPosition& pos)
{
    const CTessString& line = doc.GetLine(pos);
    int n = 0;
    for (int idx = line.FindNextCommand('S', -1); idx >= 0; idx = line.GetNextCommandID('S', idx))
    {
        const int col = line.APtoCP(idx);
        if (col > pos.Col())
            break;
        if (col == pos.Col())
            ++n;
    }
    return n;
}

// After strokes were inserted into the record at nAt: every link outside the text read in, from
// (after the nOldAtFrom links that stood there before) to the column of to, that names strokes
// from nAt on moves by nAdded strokes.
void ShiftLinksOutside(CTranscriptDoc& doc, const CDocPosition& from, int nOldAtFrom, const CDocPosition& to, int nAt,
                       int nAdded)
{
    for (int p = 0; p < doc.GetNumPages(); ++p)
    {
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            CTessString& line = doc.GetLine(CDocPosition(p, l, 0));
            int nAtFrom = 0;
            for (int idx = line.FindNextCommand('S', -1); idx >= 0; idx = line.GetNextCommandID('S', idx))
            {
                const CDocPosition at(p, l, line.APtoCP(idx));
                bool bRead = false;
                if (at == from)
                    bRead = nAtFrom++ >= nOldAtFrom;
                else
                    bRead = from < at && !(to < at);
                if (bRead)
                    continue;
                int nFirst = -1, nCount = 0;
                line.GetStenoLink(idx, nFirst, nCount);
                if (nFirst >= nAt)
                    line.SetStenoLink(idx, nFirst + nAdded, nCount);
            }
        }
    }
}

}  // namespace

void CTranscriptDoc::AppendIncludeFile(CString strName)
{
    CTessalyData data(KEY_READ);
    const CString strPath = data.GetTranscriptDir() + "\\" + strName + "." + "inc";
    CDocPosition pos;
    MovePosEndOfDoc(pos);
    try
    {
        InsertIncludeFile(strPath, pos);
    }
    catch (const CException&)
    {
        InsertText(pos, "[Auto Include " + strName + " not available]", NoFont, 0);
    }
}

int CTranscriptDoc::InsertIncludeFile(CString strPath, CDocPosition pos)
{
    CAppProfile* pProfile = AfxGetAppProfile();
    const int bFormat = pProfile ? static_cast<int>(pProfile->GetProfileInt("GeneralOptions", "Format Include File", 1)) : 1;
    const int nLines = InsertIncludeFileTrn(strPath, pos, bFormat);
    if (nLines != -1)
        return nLines;
    InsertIncludeFileRtf(strPath, pos, bFormat);
    return 0;
}

int CTranscriptDoc::InsertIncludeFileTrn(CString strPath, CDocPosition pos, int bFormatIncludeFile)
{
    CIncludedDoc included;
    CTranscriptDoc& inc = included;
    if (!inc.OpenRegularStorage(strPath))
        return -1;
    inc.DeleteAllTranInfo();

    CDocPosition src;
    CDocPosition end;
    inc.MovePosBegOfDoc(src);
    inc.MovePosEndOfDoc(end);
    if (src == end)
        return 0;

    if (!LineExists(pos))
        AfxThrowInvalidArgException();
    CTessString tail;
    bool bTail = false;
    {
        CTessString& line = GetLine(pos);
        const int nLength = line.GetTextLength();
        if (pos.Col() > nLength)
            AfxThrowInvalidArgException();
        if (pos.Col() < nLength)
        {
            tail = line.Right(nLength - pos.Col());
            line.TruncateAt(pos.Col());
            bTail = true;
        }
    }

    // The document's id of a font of the included document (or of this one).
    auto fontIn = [&](CTranscriptDoc& from, BYTE byFont) -> BYTE {
        if (byFont >= from.GetNumFonts() || byFont >= NoFont)
            return byFont;
        CTessFont font = from.GetFont(byFont);
        const BYTE found = FindFont(font);
        return found != NoFont ? found : AddFont(font);
    };

    int nLines = 0;
    int nPrevSrcPage = -1;
    int nPrevPagePropID = -1;
    int nPageProp = -1;
    int nPrevDocPage = -1;
    while (!(src > end))
    {
        CTessString copy = inc.CopyLine(src);

        // The paragraph style, by name, with its font.
        CTranscriptDoc& styleDoc = bFormatIncludeFile ? inc : *this;
        CDocPosition stylePos = bFormatIncludeFile ? src : pos;
        CTessParaProp style = styleDoc.GetLineParaProp(stylePos);
        style.SetFontID(fontIn(styleDoc, style.GetFontID()));
        short nStyle = FindParaPropID(style.GetName());
        if (nStyle < 0)
            nStyle = AddParaProp(style);
        copy.SetParaPropID(nStyle);

        // The page style, added once for each run of included pages that share one.
        if (src.Page() != nPrevSrcPage)
        {
            CTranscriptDoc& pageDoc = bFormatIncludeFile ? inc : *this;
            const int nPageOf = bFormatIncludeFile ? src.Page() : pos.Page();
            const int nID = pageDoc.GetPagePropID(nPageOf);
            if (nID != nPrevPagePropID)
            {
                nPageProp = AddPageProp(pageDoc.GetPageProp(nPageOf));
                nPrevPagePropID = nID;
            }
            nPrevSrcPage = src.Page();
        }
        if (pos.Page() != nPrevDocPage)
        {
            if (nPageProp >= 0)
                SetPagePropID(pos.Page(), nPageProp);
            nPrevDocPage = pos.Page();
        }

        // Every included line after the first gets a line of its own.
        if (src.Page() != 0 || src.Line() != 0)
        {
            pos = CDocPosition(pos.Page(), pos.Line() + 1, 0);
            InsertBlankLine(pos);
        }
        if (pos.Col() == 0)
        {
            if (copy.IsParagraph())
                LineSetParagraph(pos, 1, nStyle);
            else
                SetParaPropID(pos, nStyle);
        }

        // A page break of the included document starts a new page here too.
        if (src.Line() == 0 && src.Page() > 0 && inc.IsPageBreak(src.Page()))
        {
            while (GetPageNumLines(pos.Page()) > pos.Line())
                DemoteLine(pos.Page());
            pos = CDocPosition(pos.Page() + 1, 0, 0);
            SetPageBreak(pos.Page(), 1);
        }

        for (int c = 0; c < copy.GetTextLength(); ++c)
            copy.SetFontID(c, fontIn(inc, copy[c].GetFontID()));
        LineInsertString(pos, copy);

        ++nLines;
        if (inc.MovePosDownLines(src, 1) != 1)
            break;
    }

    if (bTail)
    {
        pos = CDocPosition(pos.Page(), pos.Line(), LineGetTextLength(pos));
        if (LineIsEmpty(pos))
            SetParaPropID(pos, tail.GetParaPropID());
        LineInsertString(pos, tail);
    }
    return nLines;
}

void CTranscriptDoc::InsertIncludeFileRtf(CString strPath, CDocPosition pos, int bFormatIncludeFile)
{
    if (!LineExists(pos))
        AfxThrowInvalidArgException();
    const short nStyle = LineGetParaPropID(pos);

    CFile file;
    CFileException error;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite, &error))
        throw error;
    // The included strokes go into the record where the text after the include point has its
    // strokes (after every linked stroke when no link follows it).
    CDocPosition next = pos;
    int nAt = 0, nCount = 0;
    if (FindStenoLinkInfoEx(next, 1, nAt, nCount) < 0 || nAt < 0 || nAt > GetNumStrokes())
        nAt = std::clamp(m_nLastStenoLinkPos, 0, GetNumStrokes());
    const int nOldAtPos = LinksBefore(*this, pos);
    const int nOldStrokes = GetNumStrokes();
    {
        CRtfTranscriptClient reader(this, CRtfTranscriptClient::KeepStyles, bFormatIncludeFile);
        reader.SetInsertPos(pos);
        reader.SetCurrentStenoLinkPos(nAt);
        {
            CRtfParser parser(file, &reader);
            parser.Run(false);
        }
        const CDocPosition end = reader.GetCurrentPos();
        const int nAdded = GetNumStrokes() - nOldStrokes;
        if (nAdded > 0)
        {
            ShiftLinksOutside(*this, pos, nOldAtPos, end, nAt, nAdded);
            if (m_nLastStenoLinkPos >= nAt)
                m_nLastStenoLinkPos += nAdded;
        }
        if (reader.IsParagraphLast())
            SetParaPropID(reader.GetCurrentPos(), nStyle);
        m_nAppendedChars = 0;
    }
    file.Close();
}

int CTranscriptDoc::AppendPartialStorage(const char* pszPath)
{
    return OpenRegularStorage(pszPath, 0);
}
