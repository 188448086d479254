#pragma once
// The suite's web page: a table with one row per stroke (its keys, its translation and, in the
// trainer's page with comments, the instructor's comments), and the style sheet "Corvana.css"
// in the folder "CSS" beside the page that gives the table its look. Both programs write their
// pages through this class, so the page lines and the style sheet are the same everywhere.
// Files are 8-bit text with CR LF line ends; every text put into the page is escaped.
#include "afx/file.h"

#include <string>

class CTessWebPage
{
public:
    CTessWebPage() = default;
    ~CTessWebPage();
    CTessWebPage(const CTessWebPage&) = delete;
    CTessWebPage& operator=(const CTessWebPage&) = delete;

    // The style sheet's folder and file for a page folder: "<folder>\CSS", "<folder>\CSS\Corvana.css".
    static CString StyleSheetFolder(const CString& strPageFolder);
    static CString StyleSheetPath(const CString& strPageFolder);
    // The style sheet's content (CR LF line ends).
    static const char* StyleSheetText();
    // Writes the style sheet unless it exists (a sheet the user edited is kept). Shows
    // "Error creating folder\n%s" or "Error creating CSS file\n%s" and answers FALSE when it
    // cannot be written.
    static BOOL WriteStyleSheet(const CString& strPageFolder);

    // "&", "<", ">" and '"' as character references.
    static CString Escape(const CString& strText);
    // A stroke's spaced text for its cell: escaped, then every blank as "&nbsp;".
    static CString StenoText(const CString& strSpaced);
    // The page file name for a title: every blank as "-", then ".html".
    static CString PageFileName(const CString& strTitle);

    // Starts the page at the path; the file there is replaced only by a complete page (Finish).
    // Shows "Error creating HTML file\n%s" and answers FALSE when it cannot be created.
    BOOL Create(const CString& strPath);
    // The lines up to the header row: the title, the style sheet link, the table and its
    // header cell over nColumns columns.
    void Head(const CString& strTitle, int nColumns);
    // A stroke's row: the opening tag (a new group's class, or the plain one), its cells, the end.
    void RowStart(BOOL bNewGroup);
    void StenoCell(const CString& strSpaced);
    void TranslationCell(const CString& strText);
    // A comment cell; a row span of 2 or more spans that many rows.
    void CommentCell(const CString& strText, int nRowSpan);
    void RowEnd();
    // The closing lines; then the page replaces the file. Shows "Error writing HTML file\n%s"
    // (with the reason) and answers FALSE when it cannot be written; the old file then stays.
    BOOL Finish();
    // Drops an unfinished page (the old file stays).
    void Abort();
    CString GetPath() const { return m_strPath; }

private:
    void Line(std::string_view text);
    void Flush();

    CAtomicFile m_file;
    CString m_strPath;
    std::string m_buffer;
    BOOL m_bOpen = FALSE;
    BOOL m_bFailed = FALSE;
    CString m_strError;
};
