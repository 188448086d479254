// Builds the word index of a 1,000-page transcript (25 double-spaced lines a page) in a
// temporary database and walks it word by word, as index printing does; reports the time beside
// a floor measured in the same run: the same words, pages and lines gathered into an in-memory
// ordered map from the raw text of the lines.
#include "afx/ui_service.h"
#include "model/TranscriptDoc.h"
#include "storage/TranscriptIndexer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>

namespace
{
using Clock = std::chrono::steady_clock;

// Fills a whole transcript in memory from a fixed word list, so the floor and the indexer in main
// read the same object and no file has to be loaded.
class CBenchDoc : public CTranscriptDoc
{
public:
    CBenchDoc(int nPages, int nLines)
    {
        // The document is a local of main, so the framework must not delete it.
        m_bAutoDelete = FALSE;
        AddParaStyles();
        m_PageProps.Add(CTessPageProp());
        const char* const words[] = {"the",      "witness", "said",    "that",      "court",   "judge",
                                     "objection", "exhibit", "record",  "counsel",   "yes",     "morning",
                                     "Smith",    "question", "answer",  "contract",  "$1,250.00", "deposition",
                                     "attorney", "plaintiff", "defendant", "testimony", "evidence", "sustained"};
        // The fixed seed gives the same text on each run, so timings of different runs compare.
        std::mt19937 rng(7);
        for (int p = 0; p < nPages; ++p)
        {
            CTessPage page;
            for (int l = 0; l < nLines; ++l)
            {
                std::string text = (l % 5 == 0) ? "Q.>" : "";
                // The length is tested before a word is added, so a line ends up with 60 to 70
                // characters before the closing mark; the longest word with its space takes 11.
                while (text.size() < 60)
                    text += std::string(words[rng() % (sizeof words / sizeof *words)]) + " ";
                text += "<";
                CTessString line(text.c_str(), 0);
                line.SetParagraph(1, 0);
                page.InsertLine(l, line);
            }
            m_Pages.Add(page);
        }
    }
};

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}
}  // namespace

int main(int argc, char** argv)
{
    // An argument that is no number reads as 0 and is raised to 10 pages.
    const int nPages = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    CBenchDoc doc(nPages, 25);

    // Floor: the words of every line into an ordered map keyed like the index.
    const auto f0 = Clock::now();
    // A word said twice on one line makes the same tuple and is held once.
    std::set<std::tuple<std::string, int, int>> floorIndex;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const std::string text = doc.LineGetText(CDocPosition(p, l, 0)).str();
            std::string word;
            // The added space ends the last word of the line, which would otherwise never be
            // stored.
            for (char c : text + " ")
            {
                if (c == ' ' || c == '<' || c == '>' || c == '.' || c == ',')
                {
                    // Drops words of one or two characters and those with a digit or a dollar
                    // sign: "$1,250.00" splits into "$1", "250" and "00", and none of them is
                    // kept.
                    if (word.size() > 2 && word.find_first_of("0123456789$") == std::string::npos)
                    {
                        for (char& ch : word)
                            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                        floorIndex.emplace(word, p, l + 1);
                    }
                    word.clear();
                }
                else
                    word += c;
            }
        }
    const auto f1 = Clock::now();

    // Declared ahead of the indexer, these two outlive it, and their setup falls outside the timed
    // part.
    CScriptedUI ui;
    CUIScope scope(&ui);
    const auto t0 = Clock::now();
    CTranscriptIndexer ix(&doc);
    if (!ix.CreateIndex(""))
    {
        std::fprintf(stderr, "the index could not be created\n");
        return 1;
    }
    const auto t1 = Clock::now();
    long nWords = 0;
    long nPlaces = 0;
    ix.GotoFirstWord();
    CString word, places;
    while (ix.GetNextWord(word, places))
    {
        ++nWords;
        // Each opening bracket in the text of places counts as one place.
        for (int i = 0; i < places.GetLength(); ++i)
            nPlaces += places[i] == '(';
    }
    ix.CloseIndex();
    // Taken after CloseIndex, so the walk's figure includes closing the index.
    const auto t2 = Clock::now();

    const double floorSec = Seconds(f0, f1);
    const double indexSec = Seconds(t0, t1);
    const double walkSec = Seconds(t1, t2);
    std::printf("word index of %d pages: %ld places of %ld words\n", nPages, nPlaces, nWords);
    std::printf("  index %.3f s, walk %.3f s, total %.3f s\n", indexSec, walkSec, indexSec + walkSec);
    std::printf("  floor (in-memory map of %zu places) %.3f s, ratio %.1f\n", floorIndex.size(), floorSec,
                floorSec > 0 ? (indexSec + walkSec) / floorSec : 0.0);
    return 0;
}
