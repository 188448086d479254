// One line of 100,000 characters (imported unbroken text: words, each a translation with its
// stroke) saved and opened through the program's save and open as a transcript file and as
// RTF/CRE, and written as the word-processor RTF of a ".doc" (what the converter is given), beside the floor of the same text in 100 lines of 1,000
// characters, measured in the same run. Goal: each within 2x of its floor. Prints the median of
// the rounds.
//
// bench_long_line [characters] [rounds]   (100000 and 5 by default)
#include "model/TranscriptDoc.h"

#include "afx.h"
#include "afxwin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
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

    // The built-in styles, one font and page style, no pages.
    void MakeEmpty()
    {
        CTessFont font;
        AddFont(font);
        AddParaStyles();
        AddPageProp(CTessPageProp());
    }

    // nChars characters of testimony in lines of nLineChars (25 lines a page), every word a
    // translation with its stroke, the strokes a second apart over a day.
    void Fill(int nChars, int nLineChars)
    {
        MakeEmpty();
        static const char* const words[][2] = {
            {"the", "-T"},         {"witness", "WEUT"}, {"said", "SED"},     {"that", "THA"},
            {"he", "E"},           {"was", "WAS"},      {"there", "THR"},    {"on", "OPB"},
            {"Tuesday", "TAOUZ"},  {"morning,", "PHORPBG"}, {"and", "APBD"}, {"objection", "OBGS"},
        };
        CTime32 t(2011, 6, 14, 9, 30, 0, -1);
        CTessPage page;
        CTessString line;
        line.SetParagraph(1, 2);
        int nWritten = 0, nWord = 0;
        auto flush = [&] {
            page.InsertLine(page.GetNumLines(), line);
            line = CTessString();
            line.SetParagraph(0, 2);
            if (page.GetNumLines() == 25) {
                m_Pages.Add(page);
                page = CTessPage();
            }
        };
        while (nWritten < nChars) {
            const auto& word = words[(nWord * 7 + nWord / 12) % 12];
            ++nWord;
            CString text = CString(word[0]) + " ";
            if (nWritten + text.GetLength() > nChars)
                text = text.Left(nChars - nWritten);
            CStroke stroke(CString(word[1]), 0);
            stroke.SetTimeStamp(t);
            t += 1;
            m_StenoInfo.Add(CDocTranInfo(stroke, CTranFlags(0)));
            for (int i = 0; i < text.GetLength(); ++i) {
                line.Append(CTessChar(text[i], 0, 0));
                ++nWritten;
                if (line.GetTextLength() == nLineChars && nWritten < nChars && i + 1 < text.GetLength())
                    flush();
            }
            line.AppendStenoLink(static_cast<int>(m_StenoInfo.GetSize() - 1), 1);
            if (line.GetTextLength() == nLineChars && nWritten < nChars)
                flush();
        }
        flush();
        if (page.GetNumLines() > 0)
            m_Pages.Add(page);
    }

    long long Characters()
    {
        long long n = 0;
        for (int p = 0; p < GetNumPages(); ++p)
            for (int l = 0; l < GetPageNumLines(p); ++l)
                n += m_Pages[p].GetLine(l).GetTextLength();
        return n;
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Time(const std::function<void()>& fn)
{
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct CFigures
{
    std::vector<double> trnSave, trnOpen, creSave, creOpen, docWrite;
};

bool Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return false;
}

// One round of every operation on the text in lines of nLineChars; false when one failed or
// did not read back the same characters.
bool Round(int nChars, int nLineChars, const std::string& dir, CFigures& f)
{
    CBenchDoc doc;
    doc.Fill(nChars, nLineChars);
    const long long nExpected = doc.Characters();
    const std::string trn = dir + "/day.trn", cre = dir + "/day.rtf-cre";

    // The save and open commands of the program, by the file's extension.
    f.trnSave.push_back(Time([&] { doc.OnSaveDocument(trn.c_str()); }));
    CBenchDoc opened;
    int bOpened = 0;
    f.trnOpen.push_back(Time([&] { bOpened = opened.OnOpenDocument(trn.c_str()); }));
    if (!bOpened || opened.Characters() != nExpected)
        return Fail("the transcript file did not read back whole");

    f.creSave.push_back(Time([&] { doc.OnSaveDocument(cre.c_str()); }));
    CBenchDoc back;
    back.MakeEmpty();
    bOpened = 0;
    f.creOpen.push_back(Time([&] { bOpened = back.OnOpenDocument(cre.c_str()); }));
    if (!bOpened || back.Characters() < nExpected)
        return Fail("the RTF/CRE file did not read back whole");

    CMemFile rtf;
    f.docWrite.push_back(Time([&] {
        CArchive ar(&rtf, CArchive::store);
        doc.ArchiveDOC(ar);
        ar.Close();
    }));
    unlink(trn.c_str());
    unlink((dir + "/day.rtf").c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int nChars = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char dirTemplate[] = "/tmp/bench_long_line_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir)
        return 1;
    CFigures line, floor;
    for (int r = 0; r < nRounds; ++r)
        if (!Round(nChars, nChars, dir, line) || !Round(nChars, 1000, dir, floor))
            return 1;
    rmdir(dir);

    std::printf("%d characters, every word a translation with its stroke: one line, and (floor) %d lines of "
                "1,000; median of %d rounds\n",
                nChars, (nChars + 999) / 1000, nRounds);
    bool bAllMet = true;
    auto row = [&](const char* name, const std::vector<double>& a, const std::vector<double>& b, bool bGoal) {
        const double x = Median(a), y = Median(b), ratio = y > 0 ? x / y : 0;
        const bool bMet = ratio <= 2.0;
        if (bGoal)
            bAllMet = bAllMet && bMet;
        std::printf("  %-28s one line %8.3f s   floor %8.3f s   %5.2fx (goal: within 2x) %s\n", name, x, y, ratio,
                    bMet ? "met" : "missed");
    };
    row("transcript file save", line.trnSave, floor.trnSave, true);
    row("transcript file open", line.trnOpen, floor.trnOpen, true);
    row("RTF/CRE save", line.creSave, floor.creSave, true);
    row("RTF/CRE open", line.creOpen, floor.creOpen, true);
    row("\".doc\" RTF written", line.docWrite, floor.docWrite, true);
    std::printf("every goal %s\n", bAllMet ? "met" : "missed");
    return 0;
}
