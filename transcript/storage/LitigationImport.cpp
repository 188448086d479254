// Reading the Amicus (".amc", ".amz") and Summation (".sum") layouts back into a transcript.
#include "model/TranscriptDoc.h"
#include "storage/TextRows.h"

using namespace tessrows;

namespace
{
// What both layouts share: pages begun by a header row, a number field of fixed width before
// the text, paragraph starts from the markers and from deep indentation.
class CLitigationReader
{
public:
    CLitigationReader(CTranscriptDoc& doc, size_t nNumberField) : m_doc(doc), m_nNumberField(nNumberField) {}

    void BeginPage()
    {
        m_nPage = m_doc.GetNumPages();
        m_doc.InsertBlankPage(m_nPage);
        m_nLine = 0;
    }

    void TextRow(const std::string& row)
    {
        std::string rest = DropLeft(row, m_nNumberField);
        bool bParagraph = false;
        if (ContainsMarker(rest))
        {
            rest = TrimLeft(rest);
            bParagraph = true;
        }
        else if (LeadingSpaces(rest) < 8)
        {
            if (rest.empty())
                rest.assign(1, ' ');
        }
        else
        {
            rest.erase(0, 4);
            bParagraph = true;
        }
        CTessString line(rest.c_str(), 0);
        if (bParagraph)
            line.SetParagraph(1, 0);
        // A row before the first page header has no page: InsertLine refuses it.
        CDocPosition pos(m_nPage, m_nLine, 0);
        m_doc.InsertLine(pos, line);
        ++m_nLine;
    }

    // The rows of the file; pageRow tells a page-header row.
    template <class PageRow>
    void Read(CArchive& ar, PageRow pageRow)
    {
        try
        {
            CTextRowReader reader(ar);
            std::string row;
            while (reader.ReadRow(row))
            {
                if (pageRow(row))
                    BeginPage();
                else
                    TextRow(row);
            }
            m_doc.ParseTranscript();
        }
        catch (CFileException& e)
        {
            e.ReportError();
        }
        m_doc.UpdateAllViews(nullptr, CTranscriptDoc::HintLayoutChanged);
        if (AfxMessageBox("Do you want to use font and paragraph styles from a template file?", MB_YESNO) == IDYES)
            m_doc.UpdateAllViews(nullptr, CTranscriptDoc::HintImportConfirmed);
    }

private:
    CTranscriptDoc& m_doc;
    size_t m_nNumberField;
    int m_nPage = -1;
    int m_nLine = 0;
};
}  // namespace

void CTranscriptDoc::ReadAmicus(CArchive& ar)
{
    CLitigationReader reader(*this, 5);
    reader.Read(ar, [](const std::string& row) { return row.empty() || row[0] != ' '; });
}

void CTranscriptDoc::ReadSummation(CArchive& ar)
{
    CLitigationReader reader(*this, 6);
    // A row of exactly four characters is a page header; a shorter one is a (short) text row.
    reader.Read(ar, [](const std::string& row) { return row.size() == 4 || (row.size() >= 5 && row[4] != ' '); });
}
