// Paragraph styles: the table, the style of each line and paragraph, and the built-in styles.
#include "model/TranscriptDoc.h"
#include "model/UndoImage.h"

#include <cstring>
#include <functional>

namespace {

// The sixteen index stops, in hundredths of an inch: 0.52, then 1.52 to 5.02 every quarter.
const int kIndexStops[] = {52, 152, 177, 202, 227, 252, 277, 302, 327, 352, 377, 402, 427, 452, 477, 502};

// Names are compared in this form, so " Answer" and "ANSWER" are the same style to FindParaPropID.
CString NormalName(CString s)
{
    s.MakeLower();
    s.Trim();
    return s;
}

}  // namespace

CTessParaProp CTranscriptDoc::GetParaProp(short nID)
{
    if (nID < 0 || nID >= GetNumParaProps())
        AfxThrowInvalidArgException();
    return m_ParaProps[nID];
}

void CTranscriptDoc::SetParaProp(short nID, CTessParaProp prop)
{
    if (nID < 0 || nID >= GetNumParaProps())
        AfxThrowInvalidArgException();
    prop.SetModifiedTime(CTime32::GetTickCount());
    m_ParaProps[nID] = prop;
}

short CTranscriptDoc::AddParaProp(CTessParaProp prop)
{
    prop.SetModifiedTime(CTime32::GetTickCount());
    // A style whose name is taken is replaced in place: its ID stays, so the lines that hold it
    // refer to the new style.
    const short nID = FindParaPropID(prop.GetName());
    if (nID >= 0)
    {
        m_ParaProps[nID] = prop;
        return nID;
    }
    return static_cast<short>(m_ParaProps.Add(prop));
}

// Does not look for the name, so two styles may share one; FindParaPropID then returns the first.
short CTranscriptDoc::AddNewParaProp(CTessParaProp prop)
{
    prop.SetModifiedTime(CTime32::GetTickCount());
    return static_cast<short>(m_ParaProps.Add(prop));
}

short CTranscriptDoc::FindParaPropID(CString strName)
{
    const CString want = NormalName(strName);
    for (int i = 0; i < GetNumParaProps(); ++i)
        if (NormalName(m_ParaProps[i].GetName()) == want)
            return static_cast<short>(i);
    return -1;
}

// Ignores case but not surrounding spaces, which FindParaPropID trims as well.
short CTranscriptDoc::GetParaPropID(CString strName)
{
    for (int i = 0; i < GetNumParaProps(); ++i)
        if (m_ParaProps[i].GetName().CompareNoCase(strName) == 0)
            return static_cast<short>(i);
    return -1;
}

// An ID is an index in this table, so the styles after nID move down by one; the IDs held by lines
// are not changed here.
void CTranscriptDoc::DeleteParaProp(short nID)
{
    m_ParaProps.RemoveAt(nID);
}

short CTranscriptDoc::LineGetParaPropID(CDocPosition pos)
{
    return GetLine(pos).GetParaPropID();
}

short CTranscriptDoc::SetParaPropID(CDocPosition pos, short nID)
{
    GetLine(pos).SetParaPropID(nID);
    return nID;
}

short CTranscriptDoc::GetLineParaPropID(CDocPosition& pos)
{
    if (!PageExists(pos))
        return -1;
    return static_cast<short>(m_Pages[pos.Page()].GetParaPropID(pos.Line()));
}

// Where GetParaProp throws, a missing page or an ID outside the table gives a default style here.
CTessParaProp CTranscriptDoc::GetLineParaProp(CDocPosition& pos)
{
    const short nID = GetLineParaPropID(pos);
    if (nID < 0 || nID >= GetNumParaProps())
        return CTessParaProp();
    return m_ParaProps[nID];
}

void CTranscriptDoc::SetParagraphStyle(CDocPosition pos, short nID, bool bSetFont)
{
    // Both IDs are checked before anything changes, so a throw here leaves the paragraph as it
    // was.
    const short nCurrent = LineGetParaPropID(pos);
    if (nID < 0 || nID >= GetNumParaProps() || nCurrent < 0 || nCurrent >= GetNumParaProps())
        AfxThrowInvalidArgException();
    const BYTE byFont = m_ParaProps[nID].GetFontID();
    while (!IsParagraph(pos))
        if (MovePosUpLines(pos, 1) != 1)
            break;
    // Undo gives the style's font to the text it brings back into these lines' paragraphs.
    const bool bNote = bSetFont && HasLiveUndoImages();
    std::vector<CDocPosition> touched;
    // pos is now on a paragraph start, so the test comes after the move; tested first, the loop
    // would end without touching a line.
    do
    {
        SetParaPropID(pos, nID);
        if (bSetFont)
            GetLine(pos).ChangeDefaultFont(byFont, false);
        if (bNote)
            touched.push_back(pos);
        if (MovePosDownLines(pos, 1) != 1)
            break;
    } while (!IsParagraph(pos));
    if (bNote)
        NoteLaterEdit([&](const CUndoImage& image) {
            CUndoImage::StyleFont note;
            note.byFont = byFont;
            int nBase = 0;
            for (const CUndoImage::PageSpan& span : image.spans)
            {
                for (const CDocPosition& at : touched)
                    if (at.Page() == span.nPage && at.Line() >= span.nFirstLine &&
                        at.Line() < span.nFirstLine + span.nLines)
                        note.lines.push_back(nBase + at.Line() - span.nFirstLine);
                nBase += span.nLines;
            }
            // An image that covers none of these lines gets no note.
            if (!note.lines.empty())
                image.styleFonts.push_back(std::move(note));
        });
}

// Same walk as SetParagraphStyle, but nID is not checked against the table, fonts stay and undo
// images get no note.
void CTranscriptDoc::SetParagraphStyleRTF(CDocPosition pos, short nID)
{
    while (!IsParagraph(pos))
        if (MovePosUpLines(pos, 1) != 1)
            break;
    do
    {
        SetParaPropID(pos, nID);
        if (MovePosDownLines(pos, 1) != 1)
            break;
    } while (!IsParagraph(pos));
}

int CTranscriptDoc::IsNumberedParagraph(CDocPosition pos)
{
    return GetLine(pos).IsNumberedParagraph();
}

int CTranscriptDoc::SetNumberedParagraph(CDocPosition pos, int bNumbered)
{
    GetLine(pos);
    while (!IsParagraph(pos) && !IsPosFirstLine(pos))
        if (MovePosUpLines(pos, 1) != 1)
            break;
    // The flag goes on the paragraph's first line, wherever in the paragraph pos was.
    GetLine(pos).SetNumbered(bNumbered);
    return bNumbered;
}

void CTranscriptDoc::AddExamIndexTabs(CTessParaProp& prop)
{
    prop.ResetTabs();
    // Hundredths of an inch become 1440ths, rounded by MulDiv: 52 gives 748.8 and so 749.
    for (int h : kIndexStops)
        prop.SetTab(MulDiv(h, 144, 10));
}

void CTranscriptDoc::AddObjIndexTabs(CTessParaProp& prop)
{
    AddExamIndexTabs(prop);
}

void CTranscriptDoc::AddExhibitIndexTabs(CTessParaProp&) {}

// Runs through the steps in order with one working style w, which each step leaves for the next.
// An absent style is built on the one before it, so moving a step changes what later new styles
// inherit: a new Colloquy after Answer keeps Answer's font and sets its own indent. A second call
// finds the names already there and adds none.
int CTranscriptDoc::AddParaStyles()
{
    CTessFont working;
    // The advance is in 1440ths of an inch, as in SetDefaultCPI: 160 is 9 characters an inch.
    working.SetSpacing(160);

    // An index style stays as it is when it already has the index layout; otherwise its layout
    // is reset (the exhibit index keeps its own stops).
    const auto repairIndex = [this](CTessParaProp& w, const CString& name) {
        const bool bTabbed = name == "Examination Index" || name == "Objection Index";
        // Ten stops are enough for the two tabbed indexes, though the full set has sixteen, so a
        // style with a few stops removed still counts as intact.
        const bool bIntact = w.GetDefaultPunctText().IsEmpty() && w.GetSpacing() == 1 && w.GetJustify() == 0 &&
                             w.GetFirstLineIndent() == 0 && w.GetLeftMargin() == 0 && w.GetRightMargin() == 0 &&
                             w.GetStyleChangeText(0).IsEmpty() && (!bTabbed || w.GetNumTabs() >= 10);
        if (bIntact)
            return;
        w.SetDefaultPunctText("");
        w.SetStyleChangeText("");
        w.SetJustify(0);
        w.SetFirstLineIndent(0);
        w.SetLeftMargin(0);
        w.SetRightMargin(0);
        w.SetSpacing(1);
        if (name == "Examination Index")
            AddExamIndexTabs(w);
        else if (name == "Objection Index")
            AddObjIndexTabs(w);
        else
            AddExhibitIndexTabs(w);
    };
    const auto texts = [](CTessParaProp& w, const char* change, const char* punct) {
        w.SetStyleChangeText(change);
        w.SetDefaultPunctText(punct);
    };
    // Sets four properties; margins, tabs, font and style change text stay as w held them before.
    const auto layout = [](CTessParaProp& w, const char* punct, int spacing, int justify) {
        w.SetDefaultPunctText(punct);
        w.SetSpacing(spacing);
        w.SetJustify(justify);
        w.SetFirstLineIndent(0);
    };
    const auto indexLayout = [](CTessParaProp& w) {
        w.SetDefaultPunctText("");
        w.SetFirstLineIndent(0);
        w.SetLeftMargin(0);
        w.SetRightMargin(0);
        w.SetStyleChangeText("");
        w.SetJustify(0);
        w.SetSpacing(1);
    };

    struct Step
    {
        const char* name;
        std::function<void(CTessParaProp&)> change;  // applied when the style is absent
        bool fresh = false;                          // starts from a new default style
    };
    const Step steps[] = {
        {"Answer",
         [&](CTessParaProp& w) {
             w.SetFontID(AddFont(working));
             w.SetFirstLineIndent(720);
             w.SetTab(1440);
             texts(w, "A.>", ".");
         }},
        {"Colloquy",
         [&](CTessParaProp& w) {
             w.SetFirstLineIndent(1440);
             texts(w, "", ".");
         }},
        {"Paragraph",
         [&](CTessParaProp& w) {
             w.SetFirstLineIndent(0);
             texts(w, ">", ".");
         }},
        {"Question",
         [&](CTessParaProp& w) {
             w.SetFirstLineIndent(720);
             texts(w, "Q.>", "?");
         }},
        {"Header",
         [&](CTessParaProp& w) {
             w.SetFirstLineIndent(0);
             // Drops a stop carried over in w from the step before.
             w.RemoveTab(0);
             w.SetSpacing(1);
             texts(w, "", ".");
         }},
        {"Footer", [&](CTessParaProp& w) { texts(w, "", "."); }},
        {"Default", [](CTessParaProp& w) { w.SetDefaultPunctText(""); }},
        {"Examination Index",
         [&](CTessParaProp& w) {
             w.SetStyleChangeText("");
             w.SetJustify(0);
             w.SetSpacing(1);
             AddExamIndexTabs(w);
         }},
        {"Exhibit Index", indexLayout},
        {"Objection Index",
         [&](CTessParaProp& w) {
             indexLayout(w);
             AddObjIndexTabs(w);
         }},
        {"Index Title",
         [](CTessParaProp& w) {
             w.ResetTabs();
             w.SetJustify(1);
             w.SetSpacing(2);
         }},
        {"By", [&](CTessParaProp& w) { layout(w, ":", 2, 0); }},
        {"Center", [&](CTessParaProp& w) { layout(w, "", 2, 1); }},
        {"SS Center", [&](CTessParaProp& w) { layout(w, "", 1, 1); }},
        {"Single Spaced", [&](CTessParaProp& w) { layout(w, "", 1, 0); }},
        {"Default", [](CTessParaProp&) {}},
        {"Paren", [&](CTessParaProp& w) { layout(w, "", 2, 0); }},
        {"Appearance", [&](CTessParaProp& w) { layout(w, "", 1, 0); }},
        {"Examination Witness",
         [&](CTessParaProp& w) {
             w.SetJustify(0);
             w.SetSpacing(1);
             AddExamIndexTabs(w);
         },
         true},
        {"Examination Header",
         [&](CTessParaProp& w) {
             w.SetJustify(0);
             w.SetSpacing(1);
             AddExamIndexTabs(w);
         },
         true},
    };

    CTessParaProp w;
    bool bFirstDefault = true;
    for (const Step& step : steps)
    {
        // A fresh step drops what w has gathered, so a new Examination Witness or Examination
        // Header inherits nothing from the styles before it.
        if (step.fresh)
            w = CTessParaProp();
        const short nID = FindParaPropID(step.name);
        if (nID < 0)
        {
            w.SetName(step.name);
            step.change(w);
            w.SetUserDefined(0);
            m_ParaProps.Add(w);
        }
        else
        {
            // Loading the existing style into w makes it the base for the next absent one. The
            // second Default step relies on this: the first has ensured that the style exists, so
            // the second just reloads it and a new Paren starts from it.
            w = m_ParaProps[nID];
            const CString name(step.name);
            if (name == "Examination Index" || name == "Exhibit Index" || name == "Objection Index")
                repairIndex(w, name);
            if (name == "Index Title")
            {
                // Applied to an existing Index Title too, whatever it had.
                w.SetJustify(1);
                w.SetSpacing(2);
            }
            w.SetUserDefined(0);
            // Stored through SetParaProp, so an existing built-in style gets a new modified time
            // on each call, changed or not.
            SetParaProp(nID, w);
        }
        if (bFirstDefault && std::strcmp(step.name, "Default") == 0)
        {
            // The index styles grow from the plain paragraph style in the working font.
            bFirstDefault = false;
            // Index 2 exists by now, since the seven styles up to Default are in the table. It is
            // Paragraph when the table began empty; in a table filled in another order it is
            // whichever style stands there.
            w = GetParaProp(2);
            w.SetFontID(AddFont(working));
            w.SetContinuationText("");
            w.SetDefaultPunctText("");
            w.SetFirstLineIndent(0);
        }
    }
    return 1;
}
