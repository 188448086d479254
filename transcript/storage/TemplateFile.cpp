// The template file: its whole read into CTemplateContents, its application to a document and
// its writing.
#include "model/RecordIO.h"
#include "storage/TemplateFile.h"

#include "model/TranscriptDoc.h"

#include <algorithm>
#include <cmath>

namespace {

int ReadInt(CArchive& ar)
{
    // The value goes through a local, so a caller can also step over an unused field by ignoring
    // the result, as the oldest layout does twice.
    int n = 0;
    ar >> n;
    return n;
}

// A count from the file, refused as damage when it lies outside 0 .. nMax or when the bytes
// left cannot hold that many records of at least four bytes each.
int ReadCount(CArchive& ar, int nMax)
{
    const int n = ReadInt(ar);
    // With 43 bytes left the limit is 43 / 4 = 10, so a count of 10 passes and 11 throws. Callers
    // size vectors straight from the result, so a damaged count has to stop here.
    if (n < 0 || n > nMax || static_cast<ULONGLONG>(n) > ar.BytesLeft() / 4)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return n;
}

// Takes the records in the order WriteGroup puts them: the line count, then for each line its run
// count, one whole font per run, and the line itself. The fonts stand beside the line because the
// font ids inside it belong to the document that wrote it; ApplyTemplateGroup later swaps them for
// ids of the receiving document.
void ReadGroup(CArchive& ar, int nVersion, CTemplateLineGroup& group)
{
    group.lines.clear();
    const int nLines = ReadCount(ar, CTemplateContents::MaxGroupLines);
    for (int i = 0; i < nLines; ++i)
    {
        CTemplateLineGroup::Line line;
        const int nRuns = ReadCount(ar, CTemplateContents::MaxRuns);
        line.runFonts.resize(nRuns);
        for (CTessFont& f : line.runFonts)
            f.Serialize(ar, nVersion);
        line.line.Serialize(ar, nVersion);
        group.lines.push_back(std::move(line));
    }
}

// Fonts are compared by value and the first of equal ones stays, so the list length is the number
// of distinct fonts.
void AddUnique(std::vector<CTessFont>& fonts, const CTessFont& f)
{
    if (std::find(fonts.begin(), fonts.end(), f) == fonts.end())
        fonts.push_back(f);
}

}  // namespace

// Gathers the distinct fonts that applying the template passes to AddFont for styles, page and
// line groups, so ArchiveTemplate can count the new ones beforehand. The oldest layout's fontTable
// is left out because it replaces the document's table instead of being added to it.
std::vector<CTessFont> CTemplateContents::AllFonts() const
{
    std::vector<CTessFont> all;
    for (const CTessFont& f : styleFonts)
        AddUnique(all, f);
    // These three are read only from layout 1 on; in an older file they would be counted although
    // nothing was read into them.
    if (nLayout >= 1)
        for (const CTessFont* f : {&lineNumberFont, &pageNumberFont, &timeStampFont})
            AddUnique(all, *f);
    for (const CTemplateLineGroup* g : {&footer, &reducedHeader, &reducedFooter})
        for (const auto& line : g->lines)
            for (const CTessFont& f : line.runFonts)
                AddUnique(all, f);
    return all;
}

// Fills only out and never touches a document, so the caller can still refuse the result. False
// means the layout number is not accepted, and then only the version and layout have been set; a
// bad count throws instead. The layout picks the main branch, while the version decides which
// optional blocks follow, each noted in a flag of out.
bool ReadTemplateContents(CArchive& ar, CTemplateContents& out, const CTessPageProp& pageSeed, bool bOldestLayout)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    CString banner;
    // The banner is read only to get past it; the version that steers the reading is the separate
    // field after it.
    ar >> banner;
    ar >> out.nVersion >> out.nLayout;
    const int V = out.nVersion;
    if (out.nLayout > CTemplateContents::NewestLayout || (out.nLayout < 1 && !bOldestLayout))
        return false;

    if (out.nLayout >= 1)
    {
        if (V >= 171)
        {
            // Only a stored 1 turns numbering on; 2 or -1 becomes 0.
            out.bNumberQuestions = ReadInt(ar) == 1 ? 1 : 0;
            ar >> out.dwStartingNum;
        }
        const int nStyles = ReadCount(ar, CTemplateContents::MaxStyles);
        out.styles.resize(nStyles);
        out.styleFonts.resize(nStyles);
        // Style and font records alternate in the file, so both must be read in the same pass, and
        // entry i of one vector belongs to entry i of the other.
        for (int i = 0; i < nStyles; ++i)
        {
            out.styles[i].Serialize(ar, V);
            out.styleFonts[i].Serialize(ar, V);
        }
        // The seed is copied in before the read, so a field that the record leaves unset keeps the
        // seed's value.
        out.pageProp = pageSeed;
        out.pageProp.Serialize(ar, V);
        out.lineNumberFont.Serialize(ar, V);
        out.pageNumberFont.Serialize(ar, V);
        out.timeStampFont.Serialize(ar, V);
        ar >> out.nPageHeight >> out.nPageWidth;
        TessBounded(out.nPageHeight, 0, kTessMaxExtent);
        TessBounded(out.nPageWidth, 0, kTessMaxExtent);
        ReadGroup(ar, V, out.footer);
        if (out.nLayout >= 2)
        {
            out.bReduced = true;
            for (int& v : out.reduced)
                ar >> v;
        }
        // The tests follow the order of the fields in the file, not that of the version numbers:
        // the block for 206 stands before those for 130 and 151. A version 140 file thus gives
        // nUseCPI and the translator settings, but neither the pitch values nor the index page.
        if (V >= 90)
        {
            out.bReducedHeaderFooter = true;
            ReadGroup(ar, V, out.reducedHeader);
            ReadGroup(ar, V, out.reducedFooter);
            ar >> out.nReducedHeaderCenter >> out.nReducedFooterCenter;
            if (V >= 121)
            {
                out.bUseCPI = true;
                ar >> out.nUseCPI;
            }
            if (V >= 206)
            {
                out.bPitch = true;
                ar >> out.nUseCPL >> out.dCPI >> out.dCPL;
            }
            if (V >= 130)
            {
                out.bTranslator = true;
                out.translator.Serialize(ar, V);
            }
            if (V >= 151)
            {
                out.bIndexPageProp = true;
                out.indexPageProp.Serialize(ar, V);
            }
        }
        return true;
    }

    // The oldest layout: styles without fonts, a whole font table, the footer as one record.
    const int nStyles = ReadCount(ar, CTemplateContents::MaxStyles);
    out.styles.resize(nStyles);
    for (CTessParaProp& s : out.styles)
        s.Serialize(ar, V);
    out.pageProp = pageSeed;
    out.pageProp.Serialize(ar, V);
    // NoFont as the limit makes NoFont - 1 the highest possible index, so no font gets the id that
    // FindFont returns for no match.
    const int nFonts = ReadCount(ar, CTranscriptDoc::NoFont);
    out.fontTable.resize(nFonts);
    for (CTessFont& f : out.fontTable)
        f.Serialize(ar, V);
    ar >> out.nPageHeight >> out.nPageWidth;
        TessBounded(out.nPageHeight, 0, kTessMaxExtent);
        TessBounded(out.nPageWidth, 0, kTessMaxExtent);
    ReadInt(ar);
    if (V < 13)
    {
        // The settings are not kept, but the record must still be read so that the archive stands
        // at the footer or whatever follows.
        CTranslatorSettings dropped;
        dropped.Serialize(ar, V);
    }
    if (V > 5)
    {
        out.bPlainFooter = true;
        out.plainFooter.Serialize(ar, V);
    }
    if (V >= 8 && V <= 45)
    {
        out.bOldStyleTexts = true;
        for (CString& s : out.oldStyleTexts)
            ar >> s;
        ReadInt(ar);
    }
    return true;
}

// Returns the line's font ids, one per run. The buffer has one place more than the text has
// characters, so an empty line still has room for one id, and it then shrinks to the number
// GetFontIDs reports.
std::vector<BYTE> TemplateRunIDs(CTessString& line)
{
    std::vector<unsigned char> ids(static_cast<size_t>(line.GetTextLength()) + 1);
    ids.resize(static_cast<size_t>(line.GetFontIDs(ids.data())));
    // ReadGroup refuses a line with more than MaxRuns fonts, so without this cut a template could
    // be written that cannot be read back.
    if (ids.size() > static_cast<size_t>(CTemplateContents::MaxRuns))
        ids.resize(CTemplateContents::MaxRuns);
    return ids;
}

void ApplyTemplateRunIDs(CTessString& line, const std::vector<BYTE>& ids)
{
    // An empty list leaves the line's ids as they are; past this point ids.size() - 1 cannot wrap
    // below zero.
    if (ids.empty())
        return;
    // One id per run of the line as read; runs past the stored list take its last id.
    std::vector<unsigned char> runs(static_cast<size_t>(line.GetTextLength()) + 1);
    runs.resize(static_cast<size_t>(line.GetFontIDs(runs.data())));
    // With ids 4 and 7 and a line of four runs, the runs get 4, 7, 7, 7.
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i] = ids[std::min(i, ids.size() - 1)];
    line.SetFontIDs(runs.data(), static_cast<int>(runs.size()));
}

// --- The document's side ----------------------------------------------------------------------------

namespace {

// Writes each run's font whole instead of its id, since an id means something only in this
// document's font table. The order must stay the one ReadGroup expects.
void WriteGroup(CArchive& ar, CTranscriptDoc& doc, CTessStringGroup group)
{
    ar << group.GetNumLines();
    for (int i = 0; i < group.GetNumLines(); ++i)
    {
        CTessString& line = group.GetLine(i);
        const std::vector<BYTE> ids = TemplateRunIDs(line);
        ar << static_cast<int>(ids.size());
        for (BYTE id : ids)
            doc.GetFont(id).Serialize(ar, CTemplateContents::WriteVersion);
        line.Serialize(ar, CTemplateContents::WriteVersion);
    }
}

}  // namespace

// Replaces all lines of the target group; a template group without lines leaves it empty. Each run
// font is added to the document first, which yields the ids that the line needs here.
void CTranscriptDoc::ApplyTemplateGroup(const CTemplateLineGroup& group, CTessStringGroup& into)
{
    into.RemoveAllLines();
    for (size_t i = 0; i < group.lines.size(); ++i)
    {
        std::vector<BYTE> ids;
        for (CTessFont f : group.lines[i].runFonts)
            ids.push_back(AddFont(f));
        into.InsertBlankLine(static_cast<int>(i), 0);
        CTessString& line = into.GetLine(static_cast<int>(i));
        // The assignment also brings in the ids stored in the file, so the document's own ids must
        // be set after it, not before.
        line = group.lines[i].line;
        ApplyTemplateRunIDs(line, ids);
    }
}

// Writes the template when the archive is storing, otherwise reads one and applies it. Storing
// returns 0 even on success, with a file error reported on the way; loading returns 1 once the
// template is applied and 0 when its layout is refused. Loading reads the whole file into t first,
// so a count that throws leaves the document unchanged.
int CTranscriptDoc::ArchiveTemplate(CArchive& ar)
{
    if (ar.IsStoring())
    {
        if (GetNumPages() == 0)
            AfxThrowInvalidArgException();
        // The template carries one page style, that of the first page. Both checks come before the
        // first write, so a refused document puts nothing into the archive.
        const int nPageStyle = m_Pages[0].GetPagePropID();
        if (nPageStyle < 0 || nPageStyle >= GetNumPageProps())
            AfxThrowInvalidArgException();
        constexpr int V = CTemplateContents::WriteVersion;
        try
        {
            CString banner;
            banner.Format("Tessaly Template Version %05d ", V);
            // From here on every block is written without a version test, so WriteVersion must be
            // at least 206 and NewestLayout at least 2; otherwise ReadTemplateContents would skip
            // blocks that are present and misread the rest.
            ar << banner << static_cast<WORD>(V) << static_cast<short>(CTemplateContents::NewestLayout);
            ar << static_cast<int>(m_bNumberQuestions) << m_dwStartingQuestionNum;
            ar << GetNumParaProps();
            for (int i = 0; i < GetNumParaProps(); ++i)
            {
                m_ParaProps[i].Serialize(ar, V);
                m_Fonts[m_ParaProps[i].GetFontID()].Serialize(ar, V);
            }
            CTessPageProp page = m_PageProps[nPageStyle];
            page.Serialize(ar, V);
            m_Fonts[page.GetLineNumberFontID()].Serialize(ar, V);
            m_Fonts[page.GetPageNumberFontID()].Serialize(ar, V);
            m_Fonts[page.GetTimeStampFontID()].Serialize(ar, V);
            ar << m_nPageHeight << m_nPageWidth;
            WriteGroup(ar, *this, m_Footer);
            for (int v : {m_nReduce4MarginTop, m_nReduce4MarginBottom, m_nReduce4MarginLeft, m_nReduce4MarginRight,
                          m_nReduce4CropTop, m_nReduce4CropBottom, m_nReduce4CropLeft, m_nReduce4CropRight,
                          m_nReduce4AutoCropPage, m_nReduce4Gutter, m_nReduce4GutterType, m_nReduce4PageOrder})
                ar << v;
            WriteGroup(ar, *this, m_ReducedHeader);
            WriteGroup(ar, *this, m_ReducedFooter);
            ar << m_nReducedHeaderCenter << m_nReducedFooterCenter;
            ar << m_bUseCharPerInch << m_bUseCharPerLine << m_dDefaultCPI << m_dDefaultCPL;
            m_TranslatorSettings.Serialize(ar, V);
            m_IndexPageProp.Serialize(ar, V);
        }
        catch (CFileException& e)
        {
            e.ReportError();
        }
        return 0;
    }

    CTemplateContents t;
    if (!ReadTemplateContents(ar, t, CTessPageProp()))
    {
        AfxMessageBox("You need a newer version of this program to read this template", MB_OK);
        UpdateAllViews(nullptr, HintTemplateRead);
        return 0;
    }
    // The fonts must all find a place before anything changes.
    int nNew = 0;
    // AllFonts holds no duplicates, so a font used in several places counts once, and one the
    // document already has counts as 0.
    if (t.nLayout >= 1)
        for (const CTessFont& f : t.AllFonts())
            nNew += FindFont(f) == NoFont;
    // With NoFont - 3 fonts in the document, three new ones fit and a fourth throws. The old style
    // texts go to styles 0 to 3, so they need at least four styles.
    if (m_nNumFonts + nNew > NoFont || (t.nLayout == 0 && t.styles.size() < 4 && t.bOldStyleTexts))
        AfxThrowArchiveException(CArchiveException::badIndex);

    const auto addFont = [this](CTessFont f) { return AddFont(f); };
    const auto readGroup = [this](const CTemplateLineGroup& g, CTessStringGroup& into) { ApplyTemplateGroup(g, into); };

    if (t.nLayout >= 1)
    {
        if (t.nVersion >= 171)
        {
            m_bNumberQuestions = t.bNumberQuestions;
            m_dwStartingQuestionNum = t.dwStartingNum;
        }
        else
        {
            m_bNumberQuestions = 0;
            m_dwStartingQuestionNum = 1;
        }
        m_ParaProps.RemoveAll();
        for (size_t i = 0; i < t.styles.size(); ++i)
        {
            CTessParaProp style = t.styles[i];
            // The font id read with the style belongs to the writing document, so it is replaced
            // by the one AddFont gives for the font stored beside it.
            style.SetFontID(addFont(t.styleFonts[i]));
            m_ParaProps.Add(style);
        }
        CTessPageProp page = t.pageProp;
        page.SetLineNumberFontID(addFont(t.lineNumberFont));
        page.SetPageNumberFontID(addFont(t.pageNumberFont));
        page.SetTimeStampFontID(addFont(t.timeStampFont));
        page.SetNewPageNumber(-1);
        m_PageProps.RemoveAll();
        m_PageProps.Add(page);
        m_nPageHeight = t.nPageHeight;
        m_nPageWidth = t.nPageWidth;
        readGroup(t.footer, m_Footer);
        if (t.bReduced)
        {
            // This order must match both the write loop above and the reading into reduced:
            // reduced[9], for example, is m_nReduce4Gutter. A layout 1 file has no such values and
            // leaves the document's in place.
            int* const fields[] = {&m_nReduce4MarginTop, &m_nReduce4MarginBottom, &m_nReduce4MarginLeft,
                                   &m_nReduce4MarginRight, &m_nReduce4CropTop, &m_nReduce4CropBottom,
                                   &m_nReduce4CropLeft, &m_nReduce4CropRight, &m_nReduce4AutoCropPage,
                                   &m_nReduce4Gutter, &m_nReduce4GutterType, &m_nReduce4PageOrder};
            for (int i = 0; i < 12; ++i)
                *fields[i] = t.reduced[i];
        }
        if (t.bReducedHeaderFooter)
        {
            readGroup(t.reducedHeader, m_ReducedHeader);
            readGroup(t.reducedFooter, m_ReducedFooter);
            m_nReducedHeaderCenter = t.nReducedHeaderCenter;
            m_nReducedFooterCenter = t.nReducedFooterCenter;
            if (t.bUseCPI)
                m_bUseCharPerInch = t.nUseCPI;
            else
                m_bUseCharPerInch = 0;
            if (t.bPitch)
            {
                m_bUseCharPerLine = t.nUseCPL;
                // A pitch of zero, below zero or not finite keeps the document's.
                if (std::isfinite(t.dCPI) && t.dCPI > 0)
                    m_dDefaultCPI = t.dCPI;
                // Infinity would pass the test against 0, so isfinite is needed as well. The two
                // pitches are judged separately: 10.0 with 0.0 changes only m_dDefaultCPI.
                if (std::isfinite(t.dCPL) && t.dCPL > 0)
                    m_dDefaultCPL = t.dCPL;
            }
            else
            {
                m_bUseCharPerLine = 0;
                m_dDefaultCPI = 9.0;
                m_dDefaultCPL = 0.0;
                SetDefaultCPI(9.0, 1);
            }
            if (t.bTranslator)
                m_TranslatorSettings = t.translator;
            if (t.bIndexPageProp)
                m_IndexPageProp = t.indexPageProp;
        }
        else
        {
            // Versions below 90 have no reduced header or footer, so the document's are emptied
            // rather than kept.
            m_nReducedHeaderCenter = 1;
            m_nReducedFooterCenter = 1;
            m_ReducedHeader.RemoveAllLines();
            m_ReducedFooter.RemoveAllLines();
            m_bUseCharPerInch = 0;
            m_bUseCharPerLine = 0;
        }
    }
    else
    {
        m_ParaProps.RemoveAll();
        // The styles keep the font ids they were read with, because the file's font table takes
        // over the document's table below at the same indexes.
        for (const CTessParaProp& s : t.styles)
            m_ParaProps.Add(s);
        m_PageProps.RemoveAll();
        m_PageProps.Add(t.pageProp);
        m_nNumFonts = static_cast<int32_t>(t.fontTable.size());
        for (size_t i = 0; i < t.fontTable.size(); ++i)
            m_Fonts[i] = t.fontTable[i];
        m_nPageHeight = t.nPageHeight;
        m_nPageWidth = t.nPageWidth;
        if (t.bPlainFooter)
            m_Footer = t.plainFooter;
        if (t.bOldStyleTexts)
        {
            // Maps the file's text order to style indexes: text 0 goes to style 0, text 1 to style
            // 3, text 2 to style 1 and text 3 to style 2. Style 3 gets the question mark, the
            // others a full stop.
            const short ids[] = {0, 3, 1, 2};
            for (int i = 0; i < 4; ++i)
            {
                CTessParaProp& s = m_ParaProps[ids[i]];
                s.SetStyleChangeText(t.oldStyleTexts[i]);
                s.SetDefaultPunctText(ids[i] == 3 ? "?" : ".");
            }
        }
    }
    // Both layouts meet here, so the views are told once, after the template's values are all in
    // place.
    UpdateAllViews(nullptr, HintTemplateRead);
    AddParaStyles();
    return 1;
}
