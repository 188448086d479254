// A long transcript saved as RTF/CRE and read back, and RTF/CRE files included into it: the text,
// the strokes, their times and the strokes each translation is linked to all come back.
#include "RtfFixture.h"

#include "afx/profile.h"
#include "steno/Steno.h"
#include "tess_test.h"

#include <gtest/gtest.h>

namespace
{

// The document as text in which each steno link shows the strokes it names and their times:
// "cat{KAT@10:15:30}". Lines are joined by "/", pages by "//". With a cut, the text stops before
// the character at the cut (the links before that character are still shown).
std::string Named(CTranscriptDoc& doc, const CDocPosition* cut = nullptr)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
    {
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(CDocPosition(p, l, 0));
            const std::string d = Describe(line);
            int col = 0;
            for (size_t i = 0; i < d.size(); ++i)
            {
                if (d[i] == '[' && i + 1 < d.size() && d[i + 1] == 'S')
                {
                    const size_t close = d.find(']', i);
                    const uint32_t v = static_cast<uint32_t>(std::stol(d.substr(i + 2, close - i - 2)));
                    const int first = static_cast<int>(v & 0xFFFFFFu), count = static_cast<int>(v >> 24);
                    out += "{";
                    for (int s = first; s < first + count; ++s)
                    {
                        if (s >= doc.GetNumStrokes())
                        {
                            out += "?";
                            continue;
                        }
                        const CStroke stroke = doc.GetStroke(s);
                        out += std::string(stroke.GetStrRtf(0)) + "@" +
                               std::string(stroke.GetTimeStamp().Format("%H:%M:%S")) + (s + 1 < first + count ? "/" : "");
                    }
                    out += "}";
                    i = close;
                    continue;
                }
                if (cut && p == cut->Page() && l == cut->Line() && col == cut->Col())
                    return out;
                out += d[i];
                ++col;
            }
            if (cut && p == cut->Page() && l == cut->Line())
                return out;
            out += "/";
        }
        out += "/";
    }
    return out;
}

const char* const kWords[] = {"the", "witness", "said", "that", "he", "saw", "a", "red", "car", "at", "noon"};
const char* const kSteno[] = {"-T", "WEUT", "SAEUD", "THAT", "HE", "SAU", "AEU", "RED", "KAR", "AT", "TPHAOPB"};

// A transcript of 600 pages, 18 strokes to a page, as a realtime session leaves it: two strokes
// that wrote nothing before the first text, two-stroke translations (one time for the
// translation), strokes that wrote nothing between translations (no link of their own), and
// times that run over hours and now and then step back (a stroke put in later).
void BuildLongTranscript(CRtfDoc& doc, int nPages)
{
    CTime32 t(2003, 4, 5, 8, 59, 50, -1);
    int n = 0;
    auto stroke = [&](const char* steno, bool bSameTime = false) {
        if (!bSameTime)
            t = t + static_cast<LONG>(n % 500 == 499 ? -7 : 1 + (n * 7) % 4);
        doc.AddStroke(steno, t);
        return n++;
    };
    std::vector<std::vector<FixtureLine>> pages;
    for (int p = 0; p < nPages; ++p)
    {
        std::vector<FixtureLine> lines;
        for (int l = 0; l < 6; ++l)
        {
            std::string text = l % 2 ? "A.>" : "Q.>";
            if (p == 0 && l == 0)
            {
                stroke("STKPWHR");
                stroke("-FPLT");
            }
            for (int w = 0; w < 3; ++w)
            {
                const int k = (p * 6 + l + w * 5) % 11;
                if (w > 0)
                    text += " ";
                text += kWords[k];
                const int first = stroke(kSteno[k]);
                int count = 1;
                if ((p + l + w) % 13 == 0)
                {
                    stroke("-S", true);
                    text += "s";
                    count = 2;
                }
                text += Link(first, count);
                if ((p + l + w) % 17 == 0)
                    stroke("TK-LS");
            }
            // The last paragraph ends with its last translation (a reader links the last group
            // read at the end of the text).
            if (p == nPages - 1 && l == 5)
                lines.push_back({text, 0});
            else
                lines.push_back({text + (l % 2 ? "." : "?") + "<", l % 2 ? 0 : 3});
        }
        pages.push_back(lines);
    }
    doc.SetPages(pages);
    for (int p = 1; p < nPages; ++p)
        doc.SetPageBreak(p, 1);
}

// Where two long texts first differ, with some text around it.
std::string Difference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "";
    const size_t from = i > 80 ? i - 80 : 0;
    return "at " + std::to_string(i) + ":\n  " + a.substr(from, 160) + "\n  " + b.substr(from, 160);
}

std::string Strokes(CTranscriptDoc& doc)
{
    std::string out;
    for (int i = 0; i < doc.GetNumStrokes(); ++i)
        out += std::string(doc.GetStroke(i).GetStrRtf(0)) + "@" +
               std::string(doc.GetStroke(i).GetTimeStamp().Format("%H:%M:%S")) + " ";
    return out;
}

}  // namespace

TEST(RtfCreRoundTrip, LongTranscriptKeepsTextStrokesTimesAndLinks)
{
    CRtfDoc src;
    BuildLongTranscript(src, 600);
    ASSERT_GE(src.GetNumStrokes(), 10800);
    const std::string rtf = WriteDoc(src, 1, true);
    ASSERT_TRUE(Balanced(rtf));

    CRtfDoc dst;
    ReadInto(dst, rtf);
    EXPECT_EQ(src.GetNumPages(), dst.GetNumPages());
    EXPECT_EQ("", Difference(FlatText(src), FlatText(dst)));
    ASSERT_EQ(src.GetNumStrokes(), dst.GetNumStrokes());
    int wrongTimes = 0;
    for (int i = 0; i < src.GetNumStrokes(); ++i)
    {
        ASSERT_EQ(std::string(src.GetStroke(i).GetStrRtf(0)), std::string(dst.GetStroke(i).GetStrRtf(0))) << i;
        if (src.GetStroke(i).GetTimeStamp() != dst.GetStroke(i).GetTimeStamp() && ++wrongTimes < 4)
            ADD_FAILURE() << "stroke " << i << " of " << src.GetNumStrokes() << ": "
                          << src.GetStroke(i).GetTimeStamp().Format("%H:%M:%S").GetString() << " came back as "
                          << dst.GetStroke(i).GetTimeStamp().Format("%H:%M:%S").GetString();
    }
    EXPECT_EQ(0, wrongTimes);
    EXPECT_EQ("", Difference(Named(src), Named(dst)));
}

// A session over midnight: the file holds times of day only, and the strokes after midnight come
// back on the next day (two midnights, two days on); a stroke put in later with a slightly
// earlier time stays on its day.
TEST(RtfCreRoundTrip, StrokesAfterMidnightAreOnTheNextDay)
{
    CRtfDoc src;
    const CTime32 t(2003, 4, 5, 23, 59, 50, -1);
    const LONG day = 24 * 60 * 60;
    const CTime32 times[] = {t, t + 8, t + 15, t + 12, t + day, t + day + 20, t + day + 15};
    std::string text;
    for (int i = 0; i < static_cast<int>(std::size(times)); ++i)
    {
        src.AddStroke(kSteno[i], times[i]);
        text += std::string(i ? " " : "") + kWords[i] + Link(i, 1);
    }
    src.SetPages({{{text, 2}}});
    CRtfDoc dst;
    ReadInto(dst, WriteDoc(src, 1, true));
    ASSERT_EQ(src.GetNumStrokes(), dst.GetNumStrokes());
    for (int i = 0; i < src.GetNumStrokes(); ++i)
        EXPECT_EQ(std::string(src.GetStroke(i).GetTimeStamp().Format("%Y-%m-%d %H:%M:%S")),
                  std::string(dst.GetStroke(i).GetTimeStamp().Format("%Y-%m-%d %H:%M:%S")))
            << i;
}

// Strokes whose links stand before the first character (strokes that wrote no text at the start)
// go out before the first text, each in its group after its own time.
TEST(RtfCreRoundTrip, StrokesBeforeTheFirstCharacter)
{
    CRtfDoc src;
    const CTime32 t(2003, 4, 5, 10, 0, 0, -1);
    src.AddStroke("STKPWHR", t);
    src.AddStroke("-FPLT", t + 4);
    src.AddStroke("KAT", t + 9);
    src.AddStroke("TKOG", t + 3);  // put in later: an earlier time
    src.SetPages({{{Link(0, 1) + Link(1, 1) + "cat" + Link(2, 1) + " dog" + Link(3, 1), 2}}});
    const std::string rtf = WriteDoc(src, 1);
    EXPECT_NE(std::string::npos,
              rtf.find("{\\*\\cxt 10:00:00:0}{\\*\\cxs STKPWHR}{\\*\\cxt 04:0}{\\*\\cxs -FPLT}{\\*\\cxt 09:0}"
                       "{\\*\\cxs KA-T}cat{\\*\\cxt 03:0}{\\*\\cxs TKO-G} dog"))
        << rtf;
    CRtfDoc dst;
    ReadInto(dst, rtf);
    EXPECT_EQ(Strokes(src), Strokes(dst));
    EXPECT_EQ("cat{KA-T@10:00:09} dog{TKO-G@10:00:03}//", Named(dst));
}

// Three translations (one of two strokes) and a stroke that wrote nothing, written as RTF/CRE and
// included at the start, in the middle of a line and at the end: the text and strokes go in at
// the include point, and every link of the document names the strokes it named before.
TEST(RtfCreInclude, StrokesGoInAtTheIncludePointAndLaterLinksFollow)
{
    const std::string dir = tesstest::NewDir("creinclude");
    CRtfDoc inc;
    const CTime32 t(2003, 4, 5, 14, 0, 0, -1);
    inc.AddStroke("TPHU", t);
    inc.AddStroke("WORD", t + 2);
    inc.AddStroke("-S", t + 2);
    inc.AddStroke("TK-LS", t + 3);
    inc.AddStroke("HAOER", t + 5);
    inc.SetPages({{{"new" + Link(0, 1) + " words" + Link(1, 2) + " here" + Link(4, 1), 2}}});
    const std::string path = dir + "/inc.rtf";
    tesstest::WriteFile(path, WriteDoc(inc, 1, true));
    // The included text as it shows in a document, without its strokes' place in the record.
    std::string included = Named(inc);
    included.resize(included.size() - 2);

    struct Case
    {
        const char* where;
        CDocPosition pos;
    };
    for (const Case& c : {Case{"start", CDocPosition(0, 0, 0)}, Case{"middle", CDocPosition(3, 2, 5)},
                          Case{"end", CDocPosition(5, 5, 0)}})
    {
        CRtfDoc doc;
        BuildLongTranscript(doc, 6);
        CDocPosition pos = c.pos;
        if (std::string(c.where) == "end")
            doc.MovePosEndOfDoc(pos);
        const std::string before = Named(doc);
        const std::string head = Named(doc, &pos);
        const int nStrokes = doc.GetNumStrokes();
        const std::string strokes = Strokes(doc);

        doc.InsertIncludeFile(path.c_str(), pos);

        ASSERT_EQ(nStrokes + 5, doc.GetNumStrokes()) << c.where;
        const std::string after = Named(doc);
        ASSERT_EQ(head, after.substr(0, head.size())) << c.where;
        EXPECT_EQ(included, after.substr(head.size(), included.size())) << c.where;
        EXPECT_EQ(before.substr(head.size()), after.substr(head.size() + included.size())) << c.where;
        // The record holds the included strokes in one run, the others in their order.
        const std::string now = Strokes(doc);
        const std::string run = Strokes(inc);
        const size_t at = now.find(run);
        ASSERT_NE(std::string::npos, at) << c.where;
        EXPECT_EQ(strokes, now.substr(0, at) + now.substr(at + run.size())) << c.where;
    }
}
