// Pairing the lesson's raw strokes with the text they produced: the text carries embedded steno
// links (first steno stroke and count) but not which raw strokes made which word, so each reload
// walks the links and writes every raw record's group and, on a group's last stroke, its text.
#include "CorvanaStenoView.h"

#include "model/TessChar.h"

#include <cctype>

namespace {

// Ids of the commands embedded in the text: kLink is searched forwards to step from word to word,
// kSourceLink backwards to find where a word's text starts.
constexpr char kLink = 'S';
constexpr char kSourceLink = 'R';
// Masked out of both sides when JoinPeriodStrokes compares keys, so strokes differing in this bit
// alone count as equal.
constexpr UINT kStudentFlag = 0x01000000u;

}  // namespace

CString CCorvanaStenoView::CleanTranslation(CString strText)
{
    // The replacement runs first, and the trim then takes "<" off the two ends only: "<cat>"
    // becomes "cat " and a "<" inside the text stays.
    strText.Replace('>', ' ');
    strText.Trim("<");
    return strText;
}

int CCorvanaStenoView::FirstRawOfLink(int nFirst, int nCount)
{
    CTranscriptDoc* doc = GetDocument();
    const int n = GetRawCount();
    if (doc == nullptr || nCount < 1 || nFirst < 0 || nFirst >= n)
        return -1;
    // Counts come from the lesson file: the sum is taken wide so that no count can wrap it.
    const long long lastSteno = static_cast<long long>(nFirst) + nCount - 1;
    // The search starts at nFirst and goes forwards past smaller links and past unlinked strokes
    // (-1). With raw links 0, 1, -1, 2, 3 and nFirst 3 it starts at raw 3 and stops at raw 4.
    // Meeting a larger link first means that no raw stroke carries this one, and the result is -1.
    int i = nFirst;
    while (i < n && doc->GetRawTranInfo(i).GetStenoLink() < nFirst)
        ++i;
    if (i >= n || doc->GetRawTranInfo(i).GetStenoLink() > nFirst)
        return -1;
    if (IsStrokeVisible(i))
        return i;
    int found = -1;
    for (int k = i + 1; k < n; ++k) {
        const int link = doc->GetRawTranInfo(k).GetStenoLink();
        if (link != -1 && link > lastSteno)
            break;
        if (IsStrokeVisible(k))
            found = k;
    }
    if (found >= 0)
        return found;
    for (int k = i - 1; k >= 0; --k) {
        const int link = doc->GetRawTranInfo(k).GetStenoLink();
        if (link != -1 && link < nFirst)
            break;
        if (IsStrokeVisible(k))
            return k;
    }
    return -1;
}

int CCorvanaStenoView::LastRawOfLink(int nFirst, int nCount)
{
    CTranscriptDoc* doc = GetDocument();
    const int n = GetRawCount();
    if (doc == nullptr || nCount < 1 || nFirst < 0 || nFirst >= n || static_cast<long long>(nFirst) + nCount - 1 >= n)
        return -1;
    // The range check above is done in a wider type, so this sum fits an int.
    const int last = nFirst + nCount - 1;
    int i = last;
    while (i < n && doc->GetRawTranInfo(i).GetStenoLink() < last)
        ++i;
    if (i >= n || doc->GetRawTranInfo(i).GetStenoLink() > last)
        return -1;
    if (IsStrokeVisible(i))
        return i;
    // When the exact stroke is hidden, the last visible one before a later link is taken. Failing
    // that, the search goes back, but not past strokes of an earlier link.
    int found = -1;
    for (int k = i + 1; k < n; ++k) {
        const int link = doc->GetRawTranInfo(k).GetStenoLink();
        if (link != -1 && link > last)
            break;
        if (IsStrokeVisible(k))
            found = k;
    }
    if (found >= 0)
        return found;
    for (int k = i - 1; k >= 0; --k) {
        const int link = doc->GetRawTranInfo(k).GetStenoLink();
        if (link != -1 && link < nFirst)
            break;
        if (IsStrokeVisible(k))
            return k;
    }
    return -1;
}

void CCorvanaStenoView::JoinPeriodStrokes(CString& strText, int nLast)
{
    // Applies to text such as ".<The", where a period is run together with the next word. Two
    // strokes must come before nLast, one for each half of the period.
    if (strText.GetLength() <= 2 || strText.Left(2) != ".<" || !std::isalpha(static_cast<unsigned char>(strText[2])) ||
        nLast <= 1)
        return;
    // Strokes that already have a text or a group belong to another word and must not be claimed.
    auto ungroupedLinked = [this](const CDocTranInfo& r) {
        return r.GetStenoLink() != -1 && r.GetTranslation().IsEmpty() && r.GetLinkedDown() < 0 && r.GetLinkedUp() < 0;
    };
    auto keysEqual = [this](const CDocTranInfo& r, const char* text) {
        const CStroke want(CString(text), m_nStenoLayout);
        return (r.GetStroke().GetUINT() & ~kStudentFlag) == (want.GetUINT() & ~kStudentFlag);
    };
    const int c = StepVisible(nLast, -1);
    if (c < 0 || c == nLast)
        return;
    CDocTranInfo rc = GetTranInfo(c);
    if (!ungroupedLinked(rc) || !keysEqual(rc, "*"))
        return;
    const int d = StepVisible(nLast, -2);
    if (d < 0)
        return;
    CDocTranInfo rd = GetTranInfo(d);
    if (!ungroupedLinked(rd) || !keysEqual(rd, "-FPLT"))
        return;
    rc.SetTranslation(".<");
    rc.SetLinkedUp(d);
    SetTranInfo(c, rc);
    rd.SetLinkedDown(c);
    SetTranInfo(d, rd);
    // The "*" stroke now carries the period, so the word's own text drops it: ".<The" goes on as
    // "The".
    strText = strText.Mid(2);
}

void CCorvanaStenoView::PairStrokesWithText()
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    const int n = GetRawCount();
    // A pairing starts from clean records, so that a second reload does not add the texts again.
    for (int i = 0; i < n; ++i) {
        CDocTranInfo info = GetTranInfo(i);
        info.SetLinkedUp(-1);
        info.SetLinkedDown(-1);
        info.SetTranslation("");
        SetTranInfo(i, info);
    }
    if (n == 0 || doc->IsTextEmpty())
        return;

    // Gives each record from g to last the same bounds: for raw strokes 4 to 6, up is 4 and down
    // is 6 on all three. An invalid end leaves the records untouched.
    auto setGroup = [&](int g, int last) {
        if (g < 0 || !ValidRaw(g) || !ValidRaw(last))
            return;
        for (int k = g; k <= last; ++k) {
            CDocTranInfo info = GetTranInfo(k);
            info.SetLinkedUp(g);
            info.SetLinkedDown(last);
            SetTranInfo(k, info);
        }
    };

    // P is the link in hand and the end of its text, A the start of that text, Q the end of the
    // previous link's text. T collects text not yet written to a stroke.
    CDocPosition P(0, 0, 0), A(0, 0, 0), Q(0, 0, 0);
    int first = -1, count = 0;
    CString T;
    int lineBreak = 0;
    // The open group's first raw stroke; -1 while no group is open (raw stroke 0 may start one).
    int G = -1;

    int b = doc->FindNextCommandById(P, kLink, -1);
    while (b != -1) {
        // Must run before LineGetStenoLink below overwrites first and count: here they still
        // describe the previous link, whose text is waiting in T. On the first round they are -1
        // and 0, which gives -1.
        const int last = LastRawOfLink(first, count);
        if (G < 0)
            G = FirstRawOfLink(first, count);
        doc->LineGetStenoLink(P, b, first, count);

        A = P;
        int sourceFirst = -1, sourceCount = 0;
        const int e = doc->FindPrevCommandById(A, kSourceLink, b);
        if (e != -1)
            doc->LineGetTranSourceLink(A, e, sourceFirst, sourceCount);
        // A source link counts only when it names the same first stroke. Otherwise the text is
        // taken to start after the previous link, or at the beginning of the word when there is
        // none.
        if (e == -1 || sourceFirst != first) {
            A = P;
            const int f = doc->FindPrevCommandById(A, kLink, b);
            if (f == -1)
                doc->MovePosBegOfWord(A);
            else
                doc->MovePosNextWhileWhitespace(A);
        }
        if (A.Col() >= doc->GetLineTextLength(A)) {
            doc->MovePosEndOfLine(A);
            lineBreak = 1;
        }
        if (A < P && doc->MovePosNextWhileWhitespace(A) > 0)
            lineBreak = 1;
        if (P.Col() > 0)
            doc->MovePosPrevIfWhitespace(P);

        bool close = true;
        // Links whose texts touch, as "sun" and "flower" in "sunflower", stay in one group. A
        // space between them, or a change of line, closes it.
        if (P.LineCmp(Q) == 0 && !lineBreak) {
            // Joined to the previous link unless a non-word character lies between them.
            close = false;
            CDocPosition R = Q;
            while (R <= A) {
                if (!doc->IsPosValid(R) || !doc->GetTessChar(R).IsWordChar()) {
                    close = true;
                    break;
                }
                if (doc->MovePosDownChars(R, 1, 1) != 1)
                    break;
            }
        }
        if (close) {
            JoinPeriodStrokes(T, last);
            setGroup(G, last);
            G = -1;
            if (!T.IsEmpty() && ValidRaw(last)) {
                CDocTranInfo info = GetTranInfo(last);
                // The stroke may already hold text from an earlier step; the new text is added
                // behind it.
                T = info.GetTranslation() + T;
                info.SetTranslation(CleanTranslation(T));
                SetTranInfo(last, info);
                T.Empty();
            }
        }

        T += doc->GetText(A, P);
        lineBreak = A.LineCmp(P) != 0 ? 1 : 0;
        Q = P;
        b = doc->FindNextCommandById(P, kLink, b);
    }
    // A link's text is written when the next link is met, so the last one is still pending here.
    if (!T.IsEmpty()) {
        const int last = LastRawOfLink(first, count);
        if (G < 0)
            G = FirstRawOfLink(first, count);
        setGroup(G, last);
        if (ValidRaw(last)) {
            CDocTranInfo info = GetTranInfo(last);
            info.SetTranslation(CleanTranslation(T));
            SetTranInfo(last, info);
        }
    }
}
