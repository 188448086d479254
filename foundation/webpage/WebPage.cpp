/*
 * Writes an HTML table of strokes and the style sheet it links to. A page runs from Create through
 * Head and the row and cell calls to Finish; the class does not check that order or the nesting of
 * tags. Each call passes its markup to Line, which collects it in memory, and Flush moves it to
 * the file in blocks. The first write failure is remembered and silences later output, so only
 * Create and Finish report errors. The static functions need no open page.
 */
#include "webpage/WebPage.h"

#include "afx/exceptions.h"
#include "afx/path.h"
#include "afx/ui_service.h"

namespace {

// Buffered text goes to the file once it reaches 65536 bytes.
constexpr std::size_t kBlock = 1 << 16;

// The class names must match those in the tags written further down, or the table loses its look.
const char kStyleSheet[] =
    ".Wrenfield-table {\r\n"
    "\tborder: 1px solid black;\r\n"
    "\tborder-collapse: collapse;\r\n"
    "\tfont-family: Sans-Serif;\r\n"
    "}\r\n"
    "\r\n"
    ".Wrenfield-th {\r\n"
    "\ttext-align: center;\r\n"
    "}\r\n"
    "\r\n"
    ".Wrenfield-tr {\r\n"
    "\tborder: none;\r\n"
    "}\r\n"
    "\r\n"
    ".Wrenfield-tr-new-group {\r\n"
    "\tborder-top: 1px solid black;\r\n"
    "\tborder-collapse: collapse;\r\n"
    "}\r\n"
    "\r\n"
    ".Wrenfield-td {\r\n"
    "\tborder-left: 1px solid black;\r\n"
    "\tborder-right: 1px solid black;\r\n"
    "\tborder-collapse: collapse;\r\n"
    "\tpadding: 10px;\r\n"
    "}\r\n"
    "\r\n"
    ".stroke-steno {\r\n"
    "\tfont-family: \"Courier New\", monospace;\r\n"
    "\tfont-weight: bold;\r\n"
    "}\r\n"
    "\r\n";

// The format must hold exactly one %s, which receives the normalized path.
void ShowPathError(const char* pszFormat, const CString& strPath)
{
    CString message;
    message.Format(pszFormat, AfxNormalizePath(strPath).GetString());
    AfxMessageBox(message);
}

}  // namespace

// A page that was never finished is dropped, not committed.
CTessWebPage::~CTessWebPage()
{
    Abort();
}

CString CTessWebPage::StyleSheetFolder(const CString& strPageFolder)
{
    return strPageFolder + "\\CSS";
}

CString CTessWebPage::StyleSheetPath(const CString& strPageFolder)
{
    return StyleSheetFolder(strPageFolder) + "\\Corvana.css";
}

const char* CTessWebPage::StyleSheetText()
{
    return kStyleSheet;
}

BOOL CTessWebPage::WriteStyleSheet(const CString& strPageFolder)
{
    const CString folder = StyleSheetFolder(strPageFolder);
    const CString path = StyleSheetPath(strPageFolder);
    // An existing sheet ends the work before the folder is looked at, and its content is not
    // compared.
    if (AfxFileExists(path))
        return TRUE;
    if (!AfxIsFolder(folder) && !AfxCreateFolders(folder)) {
        ShowPathError("Error creating folder\n%s", folder);
        return FALSE;
    }
    CString error;
    // The size leaves out the array's terminating zero, which does not belong in the file.
    if (!AfxWriteFileAtomic(path, kStyleSheet, sizeof kStyleSheet - 1, &error)) {
        ShowPathError("Error creating CSS file\n%s", path);
        return FALSE;
    }
    return TRUE;
}

// Works in one pass over the source, so the '&' of an inserted reference is not escaped again:
// "a<b" gives "a&lt;b".
CString CTessWebPage::Escape(const CString& strText)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(strText.GetLength()) + 8);
    for (char c : strText.view()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return CString(std::string_view(out));
}

CString CTessWebPage::StenoText(const CString& strSpaced)
{
    CString text = Escape(strSpaced);
    // Has to follow Escape; in the other order the '&' of each "&nbsp;" would itself be escaped
    // and the reference would show as text.
    text.Replace(" ", "&nbsp;");
    return text;
}

CString CTessWebPage::PageFileName(const CString& strTitle)
{
    CString name = strTitle;
    name.Replace(' ', '-');
    return name + ".html";
}

BOOL CTessWebPage::Create(const CString& strPath)
{
    // Drops a page still open on this object, so one object can write several pages in turn.
    Abort();
    m_strPath = strPath;
    m_bFailed = FALSE;
    m_strError.Empty();
    m_buffer.clear();
    CFileException error;
    if (!m_file.Open(strPath, CFile::modeCreate | CFile::modeWrite, &error)) {
        ShowPathError("Error creating HTML file\n%s", strPath);
        return FALSE;
    }
    m_bOpen = TRUE;
    // Twice the flush limit leaves room for the line that crosses it, so the buffer seldom has to
    // grow.
    m_buffer.reserve(kBlock * 2);
    return TRUE;
}

void CTessWebPage::Head(const CString& strTitle, int nColumns)
{
    // Escaped once here and used in both the title and the header cell; escaping it again would
    // show the references as text.
    const CString title = Escape(strTitle);
    Line("<!DOCTYPE html>");
    Line("<html>");
    Line("<head>");
    Line(("<title>" + title + "</title>").view());
    Line("<link rel=\"stylesheet\" href=\"CSS\\Corvana.css\">");
    Line("</head>");
    Line("<body>");
    Line("<table class=\"Wrenfield-table\">");
    Line("<tr class=\"Wrenfield-tr\">");
    CString header;
    header.Format("<th colspan=\"%d\" class=\"Wrenfield-th\">%s</th>", nColumns, title.GetString());
    Line(header.view());
    Line("</tr>");
}

void CTessWebPage::RowStart(BOOL bNewGroup)
{
    Line(bNewGroup ? "<tr class=\"Wrenfield-tr-new-group\">" : "<tr class=\"Wrenfield-tr\">");
}

void CTessWebPage::StenoCell(const CString& strSpaced)
{
    // Takes the raw stroke text, as StenoText does the escaping; text escaped beforehand would be
    // escaped twice.
    Line(("<td class=\"Wrenfield-td stroke-steno\">" + StenoText(strSpaced) + "</td>").view());
}

void CTessWebPage::TranslationCell(const CString& strText)
{
    Line(("<td class=\"Wrenfield-td stroke-translation\">" + Escape(strText) + "</td>").view());
}

// With a span of 3, the next two rows must not write a comment cell of their own, since this one
// already fills that column. Spans below 2 need no attribute.
void CTessWebPage::CommentCell(const CString& strText, int nRowSpan)
{
    CString cell;
    if (nRowSpan < 2)
        cell = "<td class=\"Wrenfield-td\">" + Escape(strText) + "</td>";
    else
        cell.Format("<td rowspan=\"%d\" class=\"Wrenfield-td\">%s</td>", nRowSpan, Escape(strText).GetString());
    Line(cell.view());
}

void CTessWebPage::RowEnd()
{
    Line("</tr>");
}

BOOL CTessWebPage::Finish()
{
    if (!m_bOpen)
        return FALSE;
    Line("</table>");
    Line("</body>");
    Line("</html>");
    // The page must still count as open here, because both Line and Flush do nothing once m_bOpen
    // is FALSE.
    Flush();
    // Only a page whose writes all succeeded is committed; a failing commit then takes the same
    // error path as a failed write.
    if (!m_bFailed) {
        try {
            m_file.Commit();
        } catch (const CFileException& e) {
            m_bFailed = TRUE;
            m_strError = e.GetErrorMessage();
        }
    }
    // Cleared on success and failure alike, so the destructor's Abort leaves the file alone and a
    // second Finish answers FALSE.
    m_bOpen = FALSE;
    if (m_bFailed) {
        m_file.Abort();
        CString message;
        message.Format("Error writing HTML file\n%s", AfxNormalizePath(m_strPath).GetString());
        if (!m_strError.IsEmpty())
            message += "\n" + m_strError;
        AfxMessageBox(message);
        return FALSE;
    }
    return TRUE;
}

void CTessWebPage::Abort()
{
    if (m_bOpen) {
        m_file.Abort();
        m_bOpen = FALSE;
    }
    // Runs even when no page is open, so leftover text cannot reach a later page.
    m_buffer.clear();
}

void CTessWebPage::Line(std::string_view text)
{
    // After a failure, lines are dropped silently; callers can go on writing rows and learn the
    // result from Finish.
    if (!m_bOpen || m_bFailed)
        return;
    m_buffer.append(text);
    m_buffer += "\r\n";
    if (m_buffer.size() >= kBlock)
        Flush();
}

void CTessWebPage::Flush()
{
    if (!m_bOpen || m_bFailed || m_buffer.empty())
        return;
    try {
        m_file.Write(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
    } catch (const CFileException& e) {
        // The flag keeps later writes from running, so the stored message stays that of the first
        // failure.
        m_bFailed = TRUE;
        m_strError = e.GetErrorMessage();
    }
    // The block is discarded even when the write failed; it is not tried again.
    m_buffer.clear();
}
