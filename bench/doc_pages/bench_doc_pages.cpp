// The word-processor RTF of a ".doc" save (what the converter is given) written for a day of
// 1,000 pages and for 10,000 pages of the same testimony (25 lines a page, every word a
// translation with its stroke, a caption header from the first page and another from the middle
// of the day, the page numbers restarted after the caption page), in the same run. Goal: 10,000
// pages within 12x of 1,000. Prints the median of the rounds.
//
// bench_doc_pages [rounds]   (5 by default)
#include "model/TranscriptDoc.h"

#include "afx.h"
#include "afxwin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class CBenchDoc : public CTranscriptDoc
{
public:
    using CTranscriptDoc::ArchiveDOC;
    CBenchDoc() { m_bAutoDelete = FALSE; }
    void ReportMessage(CString strText, int, int, int, int) override
    {
        std::fprintf(stderr, "message: %s\n", strText.GetString());
    }

    void Fill(int nPages)
    {
        CTessFont font;
        AddFont(font);
        AddParaStyles();
        CTessPageProp caption;
        AddPageProp(caption);
        CTessPageProp restart;
        restart.SetNewPageNumber(1);
        const int nRestart = AddPageProp(restart);
        CTessPageProp body;
        body.SetLinesPerPage(25);
        const int nBody = AddPageProp(body);
        static const char* const words[][2] = {
            {"the", "-T"},        {"witness", "WEUT"}, {"said", "SED"},    {"that", "THA"},   {"he", "E"},
            {"was", "WAS"},       {"there", "THR"},    {"on", "OPB"},      {"Tuesday", "TAOUZ"},
            {"morning.", "PHORPBG"}, {"objection", "OBGS"}, {"sustained", "SUS"},
        };
        CTime32 t(2009, 10, 6, 9, 0, 0, -1);
        for (int p = 0; p < nPages; ++p) {
            CTessPage page;
            page.SetPagePropID(p == 0 ? 0 : p == 1 ? nRestart : nBody);
            page.SetPageBreak(p > 0);
            for (int l = 0; l < 25; ++l) {
                const bool bQuestion = l % 4 == 0;
                CTessString line(l % 2 == 0 ? (bQuestion ? "Q.>" : "A.>") : "", 0);
                if (l % 2 == 0)
                    line.SetParagraph(1, bQuestion ? 3 : 0);
                else
                    line.SetParaPropID(bQuestion ? 3 : 0);
                for (int w = 0; w < 9; ++w) {
                    const auto& word = words[(p * 31 + l * 7 + w) % 12];
                    line.Append(CTessString(CString(w ? " " : "") + word[0], 0));
                    CStroke stroke(CString(word[1]), 0);
                    stroke.SetTimeStamp(t);
                    t += 1 + (w % 2);
                    m_StenoInfo.Add(CDocTranInfo(stroke, CTranFlags(0)));
                    line.AppendStenoLink(static_cast<int>(m_StenoInfo.GetSize() - 1), 1);
                }
                page.InsertLine(page.GetNumLines(), line);
            }
            m_Pages.Add(page);
        }
        for (const char* name : {"SMITH v. JONES, DAY ONE", "SMITH v. JONES, DAY ONE, AFTERNOON"}) {
            CTessStringGroup header;
            header.InsertLine(0, CTessString(name, 0));
            AddHeader(header);
        }
        SetHeaderID(CDocPosition(0, 0, 0), 0);
        SetHeaderID(CDocPosition(nPages / 2, 12, 0), 1);
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Seconds to write the document's word-processor RTF, and its size.
double Write(CBenchDoc& doc, size_t& nBytes)
{
    CMemFile file;
    const auto t0 = Clock::now();
    {
        CArchive ar(&file, CArchive::store);
        doc.ArchiveDOC(ar);
        ar.Close();
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    nBytes = static_cast<size_t>(file.GetLength());
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    CBenchDoc day, days;
    day.Fill(1000);
    days.Fill(10000);
    std::vector<double> small, large;
    size_t nSmall = 0, nLarge = 0;
    for (int r = 0; r < nRounds; ++r) {
        small.push_back(Write(day, nSmall));
        large.push_back(Write(days, nLarge));
    }
    const double a = Median(small), b = Median(large), ratio = a > 0 ? b / a : 0;
    std::printf("\".doc\" RTF written, median of %d rounds\n", nRounds);
    std::printf("  1,000 pages (floor)   %8.3f s  %6.1f MB\n", a, static_cast<double>(nSmall) / 1e6);
    std::printf("  10,000 pages          %8.3f s  %6.1f MB   %.2fx (goal: within 12x) %s\n", b,
                static_cast<double>(nLarge) / 1e6, ratio, ratio <= 12.0 ? "met" : "missed");
    return 0;
}
