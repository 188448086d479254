// Reading page images back into a transcript: the plain page image, the special page image and
// the page image with headers and footers, and the paragraph styles assigned from the text.
#include "model/TranscriptDoc.h"
#include "storage/TextRows.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace tessrows;

namespace
{
// Font ids the document records for its formats (answer, question, by-line, footer, header, text).
enum FormatFont
{
    AnswerFont,
    QuestionFont,
    ByFont,
    FooterFont,
    HeaderFont,
    TextFont
};

// Widths of the time-stamp field of the page-image writers, by time-stamp format.
constexpr int kStampWidths[] = {0, 5, 6, 8, 9};

// A text made of two digits, ':' and two digits around the colon at c.
bool IsClockAt(const std::string& token, size_t c)
{
    return c > 1 && c + 2 < token.size() && IsDigit(token[c - 2]) && IsDigit(token[c - 1]) &&
           IsDigit(token[c + 1]) && IsDigit(token[c + 2]);
}

bool IsStampToken(const std::string& token)
{
    for (size_t c = token.find(':'); c != std::string::npos; c = token.find(':', c + 1))
        if (IsClockAt(token, c))
            return true;
    return false;
}

// The state of a page-image reader between rows: where the next line goes and when a page
// begins.
struct PageFrame
{
    CTranscriptDoc& doc;
    int page = -1;
    int line = 0;
    int firstPage = -1;
    bool expectPage = true;
    bool skipNext = false;
    int blankRun = 0;
    bool qa = false;

    explicit PageFrame(CTranscriptDoc& d) : doc(d) {}

    void BeginPage()
    {
        page = doc.GetNumPages();
        doc.InsertBlankPage(page);
        if (firstPage < 0)
            firstPage = page;
        line = 0;
    }

    // The line an empty row becomes: no text but blanks and the new-line marker.
    bool IsEmptyRowLine(const CDocPosition& pos)
    {
        const CString text = doc.LineGetText(pos);
        return text.view().find_first_not_of(" <") == std::string_view::npos;
    }

    // Page detection for one row. Returns false when the row is used up (dropped, or a page
    // number); the row loses a leading form feed.
    bool Accept(std::string& row, bool bDeleteEmptyBeforeFeed)
    {
        if (skipNext)
        {
            skipNext = false;
            return false;
        }
        bool bBegin = expectPage;
        if (!row.empty() && row[0] == FormFeed)
        {
            row.erase(0, 1);
            if (bDeleteEmptyBeforeFeed && page >= 0 && line > 0)
            {
                CDocPosition prev(page, line - 1, 0);
                if (IsEmptyRowLine(prev))
                {
                    doc.DeleteLine(prev);
                    --line;
                    blankRun = std::max(0, blankRun - 1);
                }
            }
            if (row.empty())
            {
                // A form feed on a row of its own: the page begins with the next row, which
                // may be its page number.
                expectPage = true;
                return false;
            }
            bBegin = true;
        }
        if (!bBegin)
            return true;
        BeginPage();
        expectPage = false;
        if (!row.empty() && row[0] == ' ' && IsDigit(row.back()))
        {
            skipNext = true;
            return false;
        }
        return true;
    }
};

// The line of an imported row: the text in font 0 and the new-line marker in the font of the
// plain paragraph style.
CTessString MakeImportLine(CTranscriptDoc& doc, const std::string& text, bool bParagraph)
{
    CTessString line(text.c_str(), 0);
    line.Append(CTessChar('<', doc.GetParaProp(2).GetFontID(), 0));
    if (bParagraph)
        line.SetParagraph(1, 0);
    return line;
}

void AskForTemplateStyles(CTranscriptDoc& doc, LPARAM lYesHint)
{
    doc.UpdateAllViews(nullptr, CTranscriptDoc::HintLayoutChanged);
    if (AfxMessageBox("Do you want to use font and paragraph styles from a template file?", MB_YESNO) == IDYES)
        doc.UpdateAllViews(nullptr, lYesHint);
}

// The columns of a plain page image, found from its first text row.
struct TxtColumns
{
    int stampToken = 0;
    int stampLength = 0;
    int numberToken = 0;
    int numberLength = 0;
    int tokens = 0;

    void Analyse(const std::string& row)
    {
        *this = TxtColumns();
        size_t i = 0;
        while (i < row.size())
        {
            if (row[i] == ' ')
            {
                ++i;
                continue;
            }
            const size_t end = std::min(row.find(' ', i), row.size());
            const std::string token = row.substr(i, end - i);
            ++tokens;
            if (IsStampToken(token))
            {
                stampToken = tokens;
                stampLength = static_cast<int>(token.size());
            }
            else if (tokens < 3 && std::any_of(token.begin(), token.end(), IsDigit))
            {
                numberToken = tokens;
                numberLength = static_cast<int>(token.size());
            }
            i = end;
        }
    }

    std::string Cut(std::string row) const
    {
        if (stampToken == 1 || stampToken == 2)
            row = DropLeft(row, static_cast<size_t>(stampLength) + 2);
        else if (stampToken > 0 && stampToken == tokens)
        {
            // Only a row that ends in a stamp (or its blank field) loses it: rows without a
            // stamp keep their text.
            const size_t n = std::min(row.size(), static_cast<size_t>(stampLength));
            const std::string tail = row.substr(row.size() - n);
            if (tail.find_first_not_of(' ') == std::string::npos || IsStampToken(TrimLeft(tail)))
                row.resize(row.size() - n);
        }
        if (numberToken == 1 || numberToken == 2)
            row = DropLeft(row, static_cast<size_t>(std::max(numberLength, 2)) + 2);
        return row;
    }
};

// The column where the text of a headers-and-footers page image begins, found from the row
// that carries line number 1: the stamp field (spaces or a stamp), two spaces, " 1", two spaces.
int FindTextColumn(const std::string& row)
{
    for (int w : kStampWidths)
    {
        const size_t at = static_cast<size_t>(w);
        if (row.size() < at + 6 || row.compare(at, 3, "   ") != 0 || row[at + 3] != '1' ||
            row.compare(at + 4, 2, "  ") != 0)
            continue;
        const std::string field = row.substr(0, at);
        const bool bBlank = field.find_first_not_of(' ') == std::string::npos;
        if (bBlank || field.find(' ') == std::string::npos)
            return w + 6;
    }
    const size_t n = row.find("       1  ");
    if (n != std::string::npos)
        return static_cast<int>(n) + 10;
    return -1;
}
}  // namespace

void CTranscriptDoc::ReadPageImage(CArchive& ar)
{
    PageFrame frame(*this);
    TxtColumns columns;
    try
    {
        CTextRowReader reader(ar);
        std::string row;
        while (reader.ReadRow(row))
        {
            if (!frame.Accept(row, true))
                continue;
            if (frame.page == frame.firstPage && frame.line == 0)
                columns.Analyse(row);
            std::string rest = columns.Cut(row);
            const std::string trimmed = TrimLeft(rest);
            if (!trimmed.empty() && IsBareLineNumber(trimmed))
                continue;
            if (rest.empty())
            {
                rest.assign(1, ' ');
                ++frame.blankRun;
            }
            else
                frame.blankRun = 0;
            bool bParagraph = false;
            if (StartsWithMarker(trimmed))
            {
                rest = trimmed;
                bParagraph = true;
            }
            else if (LeadingSpaces(rest) >= 8)
            {
                rest.erase(0, 4);
                bParagraph = true;
            }
            CTessString line = MakeImportLine(*this, rest, bParagraph);
            CDocPosition pos(frame.page, frame.line, 0);
            InsertLine(pos, line);
            ++frame.line;
        }
        ParseTranscript();
    }
    catch (CFileException& e)
    {
        e.ReportError();
    }
    AskForTemplateStyles(*this, HintPageImageImported);
}

void CTranscriptDoc::ReadPageImageSpecial(CArchive& ar)
{
    PageFrame frame(*this);
    size_t nCut = 0;
    try
    {
        CTextRowReader reader(ar);
        std::string row;
        while (reader.ReadRow(row))
        {
            if (!frame.Accept(row, true))
                continue;
            // The line-number column: the first digit of the row, past a leading time stamp.
            size_t from = row.find_first_not_of(' ');
            if (from != std::string::npos && IsDigit(row[from]))
            {
                const size_t end = std::min(row.find(' ', from), row.size());
                if (IsStampToken(row.substr(from, end - from)))
                {
                    from = row.find_first_not_of(' ', end);
                    if (from != std::string::npos && !IsDigit(row[from]))
                        from = std::string::npos;
                }
                // The text begins two columns after the number (the writer's "%2d  ").
                if (from != std::string::npos)
                {
                    size_t digitsEnd = from;
                    while (digitsEnd < row.size() && IsDigit(row[digitsEnd]))
                        ++digitsEnd;
                    nCut = from > 20 ? 14 : digitsEnd + 2;
                }
            }
            std::string rest = DropLeft(row, nCut);
            std::string trimmed = TrimLeft(rest);
            if (!trimmed.empty() && IsBareLineNumber(trimmed))
                continue;
            if (rest.empty())
            {
                rest.assign(1, ' ');
                ++frame.blankRun;
                if (frame.blankRun <= 2 && frame.qa)
                    continue;
                frame.qa = false;
            }
            else
                frame.blankRun = 0;
            bool bParagraph = false;
            if (ContainsMarker(rest))
            {
                rest = trimmed;
                bParagraph = true;
            }
            else if (LeadingSpaces(rest) >= 8)
            {
                rest.erase(0, 4);
                bParagraph = true;
            }
            CTessString line = MakeImportLine(*this, rest, bParagraph);
            CDocPosition pos(frame.page, frame.line, 0);
            InsertLine(pos, line);
            ++frame.line;
            if (!frame.qa)
                frame.qa = StartsWithMarker(TrimLeft(rest));
        }
        ParseTranscript();
    }
    catch (CFileException& e)
    {
        e.ReportError();
    }
    AskForTemplateStyles(*this, HintImportConfirmed);
}

void CTranscriptDoc::ReadHeadersFooters(CArchive& ar)
{
    // The rows are read first: whether the file numbers its lines decides how its text is found.
    std::vector<std::string> rows;
    bool bFailed = false;
    CFileException error;
    try
    {
        CTextRowReader reader(ar);
        std::string row;
        while (reader.ReadRow(row))
            rows.push_back(row);
    }
    catch (CFileException& e)
    {
        error = e;
        bFailed = true;
    }
    // In a file with numbered lines the text begins at line number 1; only a file without them
    // is left to the ten blank columns of an unnumbered row, which a header indented as far
    // would also have.
    const bool bNumbered =
        std::any_of(rows.begin(), rows.end(), [](const std::string& r) { return FindTextColumn(r) >= 0; });

    PageFrame frame(*this);
    CTessStringGroup pendingHeader;
    CTessStringGroup footer;
    std::vector<std::pair<int, int>> placements;
    bool bInText = false;
    bool bPrevDigit = false;
    bool bTextOnPage = false;
    int nTextColumn = 10;

    // Pending header rows become the header of the page that is ending.
    const auto flushHeader = [&](int nPage) {
        if (pendingHeader.GetNumLines() == 0)
            return;
        pendingHeader.SetFontIDAll(m_byFormatFontIDs[HeaderFont]);
        const int nID = AddHeader(pendingHeader);
        pendingHeader.RemoveAllLines();
        placements.emplace_back(nPage, nID);
    };
    // Header commands go in once the paragraphs are known: each at the start of the paragraph
    // that ends its page. A page without a paragraph start of its own gets one on its first
    // line, so that its header does not land on an earlier page.
    const auto placeHeaders = [&]() {
        for (const auto& [nPage, nID] : placements)
            if (nPage >= 0 && nPage < GetNumPages() && GetPageNumLines(nPage) > 0)
            {
                bool bOwnParagraph = false;
                for (int l = 0; l < GetPageNumLines(nPage) && !bOwnParagraph; ++l)
                    bOwnParagraph = m_Pages[nPage].IsParagraph(l) != 0;
                if (!bOwnParagraph)
                {
                    CDocPosition first(nPage, 0, 0);
                    LineSetParagraph(first, 1, GetLineParaPropID(first));
                }
                CDocPosition end(nPage, 0, 0);
                MovePosEndOfPage(end);
                SetHeaderID(end, nID);
            }
    };
    const auto outsideRow = [&](const std::string& row) {
        CTessString line(row.c_str(), 0);
        if (!bTextOnPage)
            pendingHeader.InsertLine(pendingHeader.GetNumLines(), line);
        else if (frame.page == frame.firstPage)
            footer.InsertLine(footer.GetNumLines(), line);
    };

    for (std::string& row : rows)
    {
        if (frame.skipNext)
        {
            frame.skipNext = false;
            continue;
        }
        bool bBegin = frame.expectPage;
        if (!row.empty() && row[0] == FormFeed)
        {
            row.erase(0, 1);
            bInText = false;
            if (row.empty())
            {
                // A form feed on a row of its own: the page begins with the next row, which
                // may be its page number.
                frame.expectPage = true;
                continue;
            }
            bBegin = true;
        }
        if (bBegin)
        {
            const int nEnding = frame.page;
            frame.BeginPage();
            flushHeader(nEnding);
            bTextOnPage = false;
            frame.expectPage = false;
            if (!row.empty() && row[0] == ' ' && IsDigit(row.back()))
            {
                frame.skipNext = true;
                continue;
            }
        }
        const std::string trimmed = TrimLeft(row);
        const bool bDigit = !trimmed.empty() && IsDigit(trimmed[0]);
        if (bInText && !bDigit && !bPrevDigit)
        {
            bInText = false;
            bPrevDigit = bDigit;
            outsideRow(row);
            continue;
        }
        bPrevDigit = bDigit;
        if (!bInText)
        {
            const int nColumn = FindTextColumn(row);
            if (nColumn >= 0)
                nTextColumn = nColumn;
            else if (bNumbered || row.compare(0, 10, std::string(10, ' ')) != 0)
            {
                outsideRow(row);
                continue;
            }
            bInText = true;
        }
        std::string rest = DropLeft(row, static_cast<size_t>(nTextColumn));
        if (rest.empty())
        {
            ++frame.blankRun;
            if (frame.blankRun == 1 && frame.qa)
                continue;
            frame.qa = false;
        }
        else
            frame.blankRun = 0;
        CDocPosition pos(frame.page, frame.line, 0);
        InsertBlankLine(pos);
        CTessString line(rest.c_str(), 0);
        line.SetParaPropID(GetLine(pos).GetParaPropID());
        GetLine(pos) = line;
        ++frame.line;
        bTextOnPage = true;
        if (!frame.qa)
            frame.qa = StartsWithMarker(TrimLeft(rest));
    }
    if (bFailed)
    {
        placeHeaders();
        error.ReportError();
    }
    else
    {
        footer.SetFontIDAll(m_byFormatFontIDs[FooterFont]);
        m_Footer = footer;
        flushHeader(frame.page);
        ParseTranscript();
        placeHeaders();
    }
    UpdateAllViews(nullptr, HintGeneral);
}

void CTranscriptDoc::ParseTranscript()
{
    const short nBy = GetParaPropID("By");
    const short nSingle = GetParaPropID("Single Spaced");
    // A style the document lacks leaves the line's style as it is; the font still changes.
    const auto apply = [this](CDocPosition& pos, short nStyle, int nFont) {
        if (nStyle >= 0 && nStyle < GetNumParaProps())
            SetParaPropID(pos, nStyle);
        GetLine(pos).ResetFont(m_byFormatFontIDs[nFont]);
    };
    const auto single = [&](CDocPosition& pos) {
        LineSetParagraph(pos, 1, 0);
        apply(pos, nSingle, TextFont);
    };

    int s = -1;
    for (int p = 0; p < GetNumPages(); ++p)
    {
        for (int l = 0; l < GetPageNumLines(p); ++l)
        {
            CDocPosition pos(p, l, 0);
            std::string text = LineGetText(pos).str();
            text.erase(std::remove(text.begin(), text.end(), '<'), text.end());
            text = TrimLeft(text);
            bool bContinue = false;
            if (text.empty())
                single(pos);
            else if (StartsWith(text, "Q."))
            {
                apply(pos, 3, QuestionFont);
                s = 1;
            }
            else if (StartsWith(text, "A."))
            {
                apply(pos, 0, AnswerFont);
                s = 0;
            }
            else if (StartsWith(text, "BY") && text.find(". .") == std::string::npos)
            {
                apply(pos, nBy, ByFont);
                s = 2;
            }
            else if (text.find("    THE") != std::string::npos)
                s = 9;
            else if (text.find(". .") != std::string::npos)
                bContinue = true;
            else if (text.find("MR.") != std::string::npos || text.find("MS.") != std::string::npos ||
                     text.find("MRS.") != std::string::npos)
                s = 9;
            else
                bContinue = true;
            if (!bContinue)
                continue;
            if (s == 9 || s == 2)
                s = -1;
            else if (s == 1)
                apply(pos, 3, QuestionFont);
            else if (s == 0)
                apply(pos, 0, AnswerFont);
            else
            {
                single(pos);
                s = -1;
            }
        }
    }
}
