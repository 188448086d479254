// Realtime append of strokes and text at the end of the transcript, the corrections that live
// writing makes at the end of the text, and the per-character time and transmitted marks.
#include "model/TranscriptDoc.h"

#include "afx/sync.h"
#include "textrules/StringRules.h"

#include <cstring>

namespace {

// The tracks are chunked: an append never moves the records already there, however long the
// session, so realtime needs no room made ahead.
void MakeLiveRoom(CTranscriptDoc::CTranInfoArray&) {}

// Characters after which more than this many pending appended characters are sent to the views
// outside realtime mode.
constexpr int kAppendHintBatch = 80;

// Both stitching methods use this as the word boundary, so in "end.cat" the word reached from the
// end is "cat".
bool IsWhiteOrPunct(const CTessChar& ch)
{
    return ch.IsWhitespace() || ch.IsPunct();
}

// Used when a paragraph is closed: a dangling comma is dropped with the blanks, while a final
// period or question mark stops the walk and stays.
bool IsWhiteOrComma(const CTessChar& ch)
{
    return ch.IsWhitespace() || ch.GetChar() == ',';
}

bool IsClosingChar(char c)
{
    return c == '"' || c == '\'' || c == ')';
}

// Terminal punctuation that starts a sentence after it: the hyphen does not.
bool EndsSentence(char c)
{
    // The zero test is needed because strchr also matches the string's terminator, so an empty
    // position with character 0 would otherwise count as a sentence end.
    return c != 0 && std::strchr(".!?:", c) != nullptr;
}

}  // namespace

// The flag decides how eagerly views are told of changes. While it is on, each AppendText call
// notifies them and DeleteLastStroke does too; while it is off, text waits for the batch limit or
// the next new paragraph.
void CTranscriptDoc::SetIsRealtime(int b)
{
    m_bRealtime = b;
    if (!b)
        return;
    CSingleLock lock(&m_DocLock, TRUE);
    MakeLiveRoom(m_StenoInfo);
    MakeLiveRoom(m_RawStenoInfo);
}

// --- Strokes ------------------------------------------------------------------------------------

void CTranscriptDoc::AppendStroke(CStroke stroke, int nRaw)
{
    // The inner block releases the document lock before the views are notified. A negative nRaw
    // means there is no raw stroke to refer to, and the record keeps its default reference.
    CDocTranInfo rec(stroke, CTranFlags(0));
    {
        CSingleLock lock(&m_DocLock, TRUE);
        if (nRaw >= 0)
            rec.SetRawStenoRef(nRaw);
        m_StenoInfo.Add(rec);
    }
    UpdateAllViews(nullptr, HintStrokeChanged);
}

// Links the two tracks in both directions: the raw record stores nSteno, and the stroke at nSteno
// stores the index that Add returned. The stroke must therefore be appended first; with an nSteno
// outside the track, the raw record is kept but marked as having no stroke.
void CTranscriptDoc::AppendRawStroke(CStroke stroke, int nSteno)
{
    CDocTranInfo rec(stroke, CTranFlags(0));
    rec.SetSource(CDocTranInfo::SourceWriter);
    CSingleLock lock(&m_DocLock, TRUE);
    if (nSteno >= 0 && nSteno < GetNumStrokes())
    {
        rec.SetState(CDocTranInfo::StateTranslated);
        rec.SetStenoLink(nSteno);
        const int raw = static_cast<int>(m_RawStenoInfo.Add(rec));
        m_StenoInfo[nSteno].SetRawStenoRef(raw);
    }
    else
    {
        rec.SetState(CDocTranInfo::StateNoSteno);
        m_RawStenoInfo.Add(rec);
    }
}

// Ties the next group of strokes to the last line of text. With the link position at 10 and three
// strokes, the line gets the link (10, 3), the flags go on stroke 10 alone, and the position moves
// to 13 for the next call.
void CTranscriptDoc::AppendStenoInfo(CSteno& steno, CTranFlags flags)
{
    CDocPosition end(0, 0, 0);
    MovePosEndOfDoc(end);
    const int count = steno.GetStrokeCount();
    GetLine(end).AppendStenoLink(m_nLastStenoLinkPos, count);
    if (m_nLastStenoLinkPos >= 0 && m_nLastStenoLinkPos < GetNumStrokes())
        m_StenoInfo[m_nLastStenoLinkPos].SetTranFlags(flags);
    m_nLastStenoLinkPos += count;
}

// Reads the link position without advancing it. Called before AppendStenoInfo it names the same
// first stroke as that call will; called afterwards it starts at the stroke following that group.
void CTranscriptDoc::AppendTranSourceLink(int nCount)
{
    CDocPosition end(0, 0, 0);
    MovePosEndOfDoc(end);
    GetLine(end).AppendTranSourceLink(m_nLastStenoLinkPos, nCount);
}

// The raw track keeps its record of the stroke, marked as taken back, so raw indexes held
// elsewhere stay valid. Pass bMoveLinkPosition when the stroke was already counted into the link
// position, or the next link would start one stroke too far on.
void CTranscriptDoc::DeleteLastStroke(int bMoveLinkPosition)
{
    if (m_StenoInfo.IsEmpty())
        return;
    {
        CSingleLock lock(&m_DocLock, TRUE);
        const int last = GetNumStrokes() - 1;
        const int raw = m_StenoInfo[last].GetRawStenoRef();
        if (raw >= 0 && raw < GetNumRawStrokes())
            m_RawStenoInfo[raw].SetState(CDocTranInfo::StateTakenBack);
        m_StenoInfo.RemoveAt(last);
    }
    if (bMoveLinkPosition)
        --m_nLastStenoLinkPos;
    if (m_bRealtime)
        UpdateAllViews(nullptr, HintStrokeChanged);
}

// Unlike DeleteLastStroke, this really shortens the raw track: everything from the first raw
// record of the last stroke to the end goes. The link position is left as it is.
void CTranscriptDoc::DeleteLastRawStroke()
{
    if (m_StenoInfo.IsEmpty())
        return;
    const int last = GetNumStrokes() - 1;
    int first = -1, lastRaw = -1;
    if (GetNumRawStrokes() >= 2)
    {
        // The references are looked up while the stroke still exists, since they are found through
        // its index.
        GetRawStrokeRefs(last, first, lastRaw);
        if (first >= 0 && lastRaw != -1 && first < GetNumRawStrokes())
            m_RawStenoInfo.RemoveAt(first, GetNumRawStrokes() - first);
    }
    m_StenoInfo.RemoveAt(last);
}

// --- Text ---------------------------------------------------------------------------------------

void CTranscriptDoc::AppendText(CString& strText, int nFlags)
{
    // Text goes onto the last line in the paragraph style's font. Nonzero nFlags are bits that
    // build a variant of that font: 1 subscript, 2 superscript, 4 underline, 8 italic, 16 bold, so
    // 12 gives underlined italic.
    CDocPosition end(0, 0, 0);
    MovePosEndOfDoc(end);
    CSingleLock lock(&m_DocLock, TRUE);
    CTessString& line = GetLine(end);
    const CTessParaProp style = GetLineParaProp(end);
    BYTE byFont = style.GetFontID();
    if (nFlags == 0)
    {
        // A space after underlined text moves into the new text, so the underline ends at the word.
        const CTessChar last = line.GetLastChar();
        if (last.GetChar() == ' ' && last.GetFontID() != NoFont && GetFont(last.GetFontID()).GetUnderlineStyle() != 0)
        {
            line.DeleteCharsFromEnd(1);
            // strText is the caller's own string, so the caller sees the added space too, and it
            // is included in the pending count below.
            strText = " " + strText;
        }
    }
    else
    {
        CTessFont font = GetFont(byFont);
        if (nFlags & 1)
            font.SetSubscript(1);
        if (nFlags & 2)
            font.SetSuperscript(1);
        if (nFlags & 4)
            font.SetUnderlineStyle(CTessFont::UnderlineSolid);
        if (nFlags & 8)
            font.SetItalic(1);
        if (nFlags & 16)
            font.SetWeight(700);
        byFont = AddFont(font);
    }
    line.Append(CTessString(strText, byFont));
    m_nAppendedChars += strText.GetLength();
    // Outside realtime, 80 pending characters still wait and the 81st triggers the update. The
    // count restarts after each notification.
    if (m_bRealtime || m_nAppendedChars > kAppendHintBatch)
    {
        UpdateAllViews(nullptr, HintTextAppended);
        m_nAppendedChars = 0;
    }
}

void CTranscriptDoc::AppendNewParagraph(CString strStyleName, int bInsertStyleText)
{
    // An unknown style name falls back to style 2. The "continue the current style" value -1 can
    // thus be requested only through the overload that takes a number.
    const short nID = FindParaPropID(strStyleName);
    AppendNewParagraph(nID < 0 ? short(2) : nID, bInsertStyleText);
}

// Closes the last paragraph and opens the next in four steps: trim the end, supply the style's
// default punctuation if needed, create the break, then set the new style and its lead-in text.
// With nothing before the end, or only blanks and commas, no break is created and the existing
// paragraph is restyled.
void CTranscriptDoc::AppendNewParagraph(short nStyleID, int bInsertStyleText)
{
    // What is pending goes to the views before the paragraph ends.
    UpdateAllViews(nullptr, HintTextAppended);
    m_nAppendedChars = 0;

    CDocPosition pos(0, 0, 0);
    MovePosEndOfDoc(pos);
    short nCurrent = GetLineParaPropID(pos);
    CDocPosition last = pos;
    if (MovePosUpChars(last, 1, 1) == 1)
    {
        pos = last;
        // Trailing whitespace and commas go; a text of nothing else goes entirely.
        bool bAllGone = false;
        // For "Yes, " the walk passes the space and the comma and stops on "s". The cut is made
        // one character after that, leaving "Yes".
        while (IsWhiteOrComma(GetTessChar(pos)))
            if (MovePosUpChars(pos, 1, 1) != 1)
            {
                bAllGone = true;
                break;
            }
        CDocPosition end(0, 0, 0);
        MovePosEndOfDoc(end);
        if (bAllGone)
            DeleteChars(pos, end, 1);
        else
        {
            CDocPosition cut = pos;
            MovePosDownChars(cut, 1, 1);
            DeleteChars(cut, end, 1);
            // The remembered append position must not point past the shortened text, so it is
            // pulled back to the cut.
            if (m_LastTranAppend > cut)
                m_LastTranAppend = cut;

            // Back over delimiters and closing quotes or parentheses to the last word's end.
            while (GetTessChar(pos).IsWordDelimeter())
                if (MovePosUpChars(pos, 1, 1) != 1)
                    break;
            while (IsClosingChar(GetTessChar(pos).GetChar()))
                if (MovePosUpChars(pos, 1, 1) != 1)
                    break;
            // The walk back may have crossed into another line, so the style is read again where
            // the word really ends. It supplies the default punctuation here and the continuation
            // text further down.
            nCurrent = GetLineParaPropID(pos);
            const CTessParaProp style = GetParaProp(nCurrent);
            // A word that already ends in punctuation gets no second mark.
            if (!GetTessChar(pos).IsPunct())
            {
                const CString punct = style.GetDefaultPunctText();
                CDocPosition at = pos;
                MovePosDownChars(at, 1, 1);
                // When the character after the word is one that belongs behind this punctuation,
                // the mark goes directly after the word, in front of that character. Otherwise it
                // goes at the end of the line's text.
                if (CStringRules::IsPostPunctChar(GetTessChar(at).GetChar(), punct))
                {
                    if (m_LastTranAppend > at)
                        m_LastTranAppend = at;
                }
                else
                {
                    // The end of the word's line, before the break that ends its paragraph.
                    at = pos;
                    at.Col() = GetLineTextLength(at);
                    if (at.Col() > 0 && GetLineLastChar(at).IsNewLine())
                        --at.Col();
                }
                InsertText(at, punct, style.GetFontID(), 0);
                if (m_bRealtime)
                    UpdateAllViews(nullptr, HintTextAppended);
            }
            // The insertion may have moved the end, so it is fetched again. Stepping one character
            // down after the break puts pos in the new paragraph; without it the style below would
            // be applied to the one just closed.
            MovePosEndOfDoc(pos);
            CreateParagraph(pos, nullptr);
            MovePosDownChars(pos, 1, 1);
        }
    }

    short nNew = nCurrent;
    CString strText;
    // -1 continues the current style with its continuation text; any other ID switches to that
    // style and takes its style change text.
    if (nStyleID == -1)
        strText = GetParaProp(nCurrent).GetContinuationText();
    else
    {
        nNew = nStyleID;
        strText = GetParaProp(nStyleID).GetStyleChangeText(1);
    }
    SetParagraphStyle(pos, nNew, true);
    if (!strText.IsEmpty() && bInsertStyleText)
        InsertText(pos, strText, GetParaProp(nNew).GetFontID(), 0);
}

// --- End-of-text corrections and tests ------------------------------------------------------------

void CTranscriptDoc::CapLastWordOnly(int bAllCaps)
{
    // Rewrites the last word from its end to its start, then capitalizes its first character:
    // "hELLO" becomes "Hello", or "HELLO" with bAllCaps. Only whitespace ends the word, so
    // "o'neil" is treated as one word and becomes "O'neil".
    CDocPosition pos(0, 0, 0);
    MovePosEndOfDoc(pos);
    if (MovePosUpChars(pos, 1, 1) != 1)
        return;
    for (;;)
    {
        CTessChar ch = GetTessChar(pos);
        if (ch.IsWhitespace())
        {
            MovePosDownChars(pos, 1, 1);
            break;
        }
        if (bAllCaps)
            ch.ToUpper();
        else
            ch.ToLower();
        SetTessChar(pos, ch);
        if (MovePosUpChars(pos, 1, 1) != 1)
            break;  // the word begins the document
    }
    CTessChar first = GetTessChar(pos);
    first.ToUpper();
    SetTessChar(pos, first);
}

// Puts hyphens between the letters of the last word, skipping blanks and punctuation after it:
// "cat" becomes "c-a-t".
void CTranscriptDoc::StitchLastWord()
{
    CDocPosition pos(0, 0, 0);
    MovePosEndOfDoc(pos);
    // Back onto the last character that is neither whitespace nor punctuation.
    for (;;)
    {
        if (MovePosUpChars(pos, 1, 1) != 1)
        {
            if (!PosExists(pos) || IsWhiteOrPunct(GetTessChar(pos)))
                return;
            break;
        }
        if (!IsWhiteOrPunct(GetTessChar(pos)))
            break;
    }
    // Each pass inserts a hyphen before the current letter, then steps up from the hyphen to the
    // letter before it. "cat" grows to "ca-t", "c-a-t" and "-c-a-t"; only on finding no further
    // letter is the surplus leading hyphen removed.
    for (;;)
    {
        InsertChar(pos, CTessChar('-', NoFont));
        if (MovePosUpChars(pos, 1, 1) != 1)
        {
            // The word begins the document: the hyphen stands at its start.
            DeleteChars(pos, 1, 1);
            return;
        }
        if (IsWhiteOrPunct(GetTessChar(pos)))
        {
            CDocPosition hyphen = pos;
            MovePosDownChars(hyphen, 1, 1);
            DeleteChars(hyphen, 1, 1);
            return;
        }
    }
}

// Works like StitchLastWord but also puts a mark after the last letter, so "fbi" becomes "f.b.i.".
// Trailing blanks are not skipped: if the text ends in whitespace or punctuation, the first period
// is taken out again and the text is unchanged.
void CTranscriptDoc::StitchLastWordWithPeriods()
{
    CDocPosition pos(0, 0, 0);
    MovePosEndOfDoc(pos);
    InsertChar(pos, CTessChar('.', NoFont));
    for (;;)
    {
        if (MovePosUpChars(pos, 1, 1) != 1)
        {
            DeleteChars(pos, 1, 1);
            return;
        }
        if (IsWhiteOrPunct(GetTessChar(pos)))
        {
            CDocPosition period = pos;
            MovePosDownChars(period, 1, 1);
            DeleteChars(period, 1, 1);
            return;
        }
        InsertChar(pos, CTessChar('.', NoFont));
    }
}

// Removes every period and hyphen from the last word, turning "f.b.i." into "fbi". Marks that were
// typed as part of the word go as well, so "well-known" becomes "wellknown". A text ending in
// whitespace is left alone.
void CTranscriptDoc::UnstitchLastWord()
{
    CDocPosition pos(0, 0, 0);
    MovePosEndOfDoc(pos);
    if (MovePosUpChars(pos, 1, 1) != 1 && !PosExists(pos))
        return;
    for (;;)
    {
        const CTessChar ch = GetTessChar(pos);
        if (ch.IsWhitespace())
            return;
        if (ch.GetChar() == '.' || ch.GetChar() == '-')
            DeleteChars(pos, 1, 1);
        // After a deletion pos holds the character that followed the mark, already examined, so
        // stepping up is right in both cases.
        if (MovePosUpChars(pos, 1, 1) != 1)
            return;
    }
}

// Tells whether a character at pos would start a sentence. Paragraph rules come first, then the
// text before pos is examined; an invalid position gives 0.
int CTranscriptDoc::IsCharToBeCapped(CDocPosition& pos)
{
    if (!IsPosValid(pos))
        return 0;
    if (IsParagraph(pos))
    {
        const CTessParaProp style = GetLineParaProp(pos);
        if (pos.Col() == 0)
            return style.GetSpacing() == 1 ? 0 : 1;
        CDocPosition before = pos;
        MovePosUpChars(before, 1, 1);
        if (GetTessChar(before).GetChar() == '>')
            return 1;
        CDocPosition lineStart = pos;
        lineStart.Col() = 0;
        CString text = GetText(lineStart, pos);
        // An opening quote is ignored, so the first word after a style's lead-in text is
        // capitalized even when it is quoted.
        if (!text.IsEmpty() && (text[0] == '"' || text[0] == '\''))
            text = text.Mid(1);
        if (text == style.GetContinuationText() || text == style.GetStyleChangeText(0))
            return 1;
    }
    CDocPosition p = pos;
    if (MovePosUpChars(p, 1, 1) != 1)
        return 1;
    const char c1 = GetTessChar(p).GetChar();
    // Directly after a letter, digit or other mark the position is inside a word. Only whitespace
    // or a quote lets the search go on.
    if (!GetTessChar(p).IsWhitespace() && c1 != '\'' && c1 != '"')
        return 0;
    while (GetTessChar(p).IsWhitespace())
        if (MovePosUpChars(p, 1, 1) != 1)
            return 1;
    const char c2 = GetTessChar(p).GetChar();
    if (EndsSentence(c2))
        return 1;
    // Looks through a closing quote: in 'done." He' the walk from H passes the space, meets the
    // quote and then the period, giving 1. After "done, " it gives 0.
    if ((c2 == '\'' || c2 == '"') && MovePosUpChars(p, 1, 1) == 1 && EndsSentence(GetTessChar(p).GetChar()))
        return 1;
    return 0;
}

namespace {

// Searches upwards from the last paragraph, which is itself included, comparing style names at
// each paragraph's start. On success pos is at the start of the match; on failure it has still
// been moved.
int FindLastStyle(CTranscriptDoc& doc, CDocPosition& pos, const char* pszName)
{
    pos = CDocPosition(0, 0, 0);
    doc.MovePosEndOfDoc(pos);
    if (!doc.LineExists(pos))
        return 0;
    doc.MovePosBegOfParagraph(pos);
    for (;;)
    {
        if (doc.GetLineParaProp(pos).GetName() == pszName)
            return 1;
        if (doc.MovePosUpLines(pos, 1) != 1)
            return 0;
        doc.MovePosBegOfParagraph(pos);
    }
}

}  // namespace

int CTranscriptDoc::FindLastA(CDocPosition& pos)
{
    return FindLastStyle(*this, pos, "Answer");
}

int CTranscriptDoc::FindLastC(CDocPosition& pos)
{
    return FindLastStyle(*this, pos, "Colloquy");
}

int CTranscriptDoc::FindLastQ(CDocPosition& pos)
{
    return FindLastStyle(*this, pos, "Question");
}

// Finds the last bracketed piece without a bar in it, with start on "[" and end on "]". In "[KAT]
// [a|b]" the bar cancels the second pair, so the first is returned. On a 0 result end may already
// have been overwritten.
int CTranscriptDoc::FindLastUntranslate(CDocPosition& start, CDocPosition& end)
{
    CDocPosition pos(0, 0, 0);
    MovePosEndOfDoc(pos);
    if (!LineExists(pos))
        return 0;
    bool bFound = false;
    for (;;)
    {
        const char c = PosExists(pos) ? GetTessChar(pos).GetChar() : 0;
        if (c == ']')
        {
            end = pos;
            bFound = true;
        }
        else if (c == '|')
            bFound = false;
        else if (c == '[' && bFound)
        {
            start = pos;
            return 1;
        }
        if (MovePosUpChars(pos, 1, 1) != 1)
            return 0;
    }
}

// Also accepts a number, optionally followed by one comma or period: "$", "7" and "7," give 1,
// while "a." gives 0.
int CTranscriptDoc::LastIsDollar()
{
    CDocPosition pos(0, 0, 0);
    MovePosEndOfDoc(pos);
    if (MovePosUpChars(pos, 1, 1) != 1)
        return 0;
    const CTessChar last = GetTessChar(pos);
    if (last.GetChar() == '$')
        return 1;
    if (last.GetChar() == ',' || last.GetChar() == '.')
        return MovePosUpChars(pos, 1, 1) == 1 && GetTessChar(pos).IsNumber() ? 1 : 0;
    return last.IsNumber() ? 1 : 0;
}

// --- Character times and marks --------------------------------------------------------------------

void CTranscriptDoc::UpdateAllCharsTime()
{
    // Stamps all characters with one tick value read beforehand, so their times are equal, and
    // numbers them from 0 in document order. A document without pages throws.
    if (GetNumPages() == 0)
        AfxThrowInvalidArgException();
    const CTime32 now = CTime32::GetTickCount();
    unsigned long id = 0;
    for (int page = 0; page < GetNumPages(); ++page)
        for (int line = 0; line < m_Pages[page].GetNumLines(); ++line)
        {
            const int len = m_Pages[page].GetLine(line).GetTextLength();
            for (int col = 0; col < len; ++col)
            {
                CDocPosition pos(page, line, col);
                CTessChar ch = GetTessChar(pos);
                ch.Time() = now;
                ch.GetUniqueID().SetCharID(id++);
                // ch is a local copy, so the new time and ID take effect only when it is written
                // back.
                SetTessChar(pos, ch);
            }
        }
}

// Refreshes the time of one character and leaves its ID alone. The position must exist, or an
// exception is thrown.
void CTranscriptDoc::UpdateCharTime(CDocPosition pos)
{
    if (!PosExists(pos))
        AfxThrowInvalidArgException();
    CTessChar ch = GetTessChar(pos);
    ch.Time() = CTime32::GetTickCount();
    SetTessChar(pos, ch);
}

// A missing position reports 1, as if already transmitted, so a caller looking for unsent
// characters does not pick it up. The setter correspondingly ignores such positions.
int CTranscriptDoc::GetTessCharTransmitted(CDocPosition& pos)
{
    if (!PosExists(pos))
        return 1;
    return GetLine(pos).GetTessCharTransmitted(pos.Col());
}

void CTranscriptDoc::SetTessCharTransmitted(CDocPosition& pos, int bTransmitted)
{
    if (PosExists(pos))
        GetLine(pos).SetTessCharTransmitted(pos.Col(), bTransmitted);
}
