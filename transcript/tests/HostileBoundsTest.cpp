// Files built to make the reader or a save do unbounded work: lines per page, margins and page
// sizes far out of range, and a compound file of tens of thousands of directory entries. Each
// gives an error (with its reason) or a bounded result at once, as a user opening and saving the
// file would see.
#include "StorageFixture.h"
#include "StgInterop.h"

#include "tess_test.h"
#include "tess_test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

using namespace stgfile;

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a)
{
    return std::chrono::duration<double>(Clock::now() - a).count();
}

// A small transcript saved with the page style given; what opening it and saving its page image
// and summary (as the fuzz harness does) gave, and how long that took.
struct Outcome
{
    int opened = 0;
    CString reason;
    double seconds = 0;
};

class CBoundsDoc : public CStoreDoc
{
public:
    using CTranscriptDoc::m_nPageWidth;
};

Outcome OpenAndExport(const std::string& dir, const CTessPageProp& style, int nPageWidth = 12240)
{
    const std::string path = dir + "/styled.trn";
    {
        CBoundsDoc doc;
        doc.AddDefaultFont();
        doc.AddParaStyles();
        doc.AddPageProp(style);
        doc.SetPages({{{"Q. Where were you?<", 3}, {"A. Home.", 0}}});
        doc.m_nPageWidth = nPageWidth;
        EXPECT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    Outcome out;
    const auto t = Clock::now();
    CBoundsDoc doc;
    out.opened = doc.OpenRegularStorage(path.c_str());
    out.reason = doc.GetOpenFailureReason();
    if (out.opened)
    {
        const std::string text = dir + "/out.txt";
        doc.SaveInterchangeFile(text.c_str(), &CTranscriptDoc::ArchivePageImage);
        doc.SaveInterchangeFile(text.c_str(), &CTranscriptDoc::ArchiveSummation);
        CDocPosition pos(0, 0, 0);
        (void)doc.GetPageMarginWidth(pos);
    }
    out.seconds = Seconds(t);
    return out;
}

TEST(HostileBounds, LinesPerPageOutOfRangeFailsTheOpenAtOnce)
{
    const std::string dir = tesstest::NewDir("hostile-lines");
    for (const int lines : {0, -5, 1001, 100000, INT_MAX})
    {
        CTessPageProp style;
        style.SetLinesPerPage(lines);
        const Outcome o = OpenAndExport(dir, style);
        EXPECT_EQ(o.opened, 0) << lines;
        EXPECT_FALSE(o.reason.IsEmpty()) << lines;
        EXPECT_LT(o.seconds, 1.0) << lines;
    }
    // The largest count read still exports in bounded time.
    CTessPageProp style;
    style.SetLinesPerPage(1000);
    const Outcome o = OpenAndExport(dir, style);
    EXPECT_EQ(o.opened, 1);
    EXPECT_LT(o.seconds, 5.0);
}

TEST(HostileBounds, MarginsAndPageSizesOutOfRangeFailTheOpen)
{
    const std::string dir = tesstest::NewDir("hostile-margins");
    const auto with = [](void (CTessPageProp::*set)(int), int v) {
        CTessPageProp style;
        (style.*set)(v);
        return style;
    };
    for (const auto& style : {with(&CTessPageProp::SetPageLeftMargin, INT_MIN), with(&CTessPageProp::SetPageRightMargin, INT_MAX),
                              with(&CTessPageProp::SetPageGutter, INT_MIN + 1), with(&CTessPageProp::SetTextTop, 2000000000),
                              with(&CTessPageProp::SetPageNumberXPos, -2000000000)})
    {
        const Outcome o = OpenAndExport(dir, style);
        EXPECT_EQ(o.opened, 0);
        EXPECT_LT(o.seconds, 1.0);
    }
    EXPECT_EQ(OpenAndExport(dir, CTessPageProp(), INT_MIN).opened, 0);
    EXPECT_EQ(OpenAndExport(dir, CTessPageProp(), 2000000000).opened, 0);
    // Within the bounds the margin width is their difference, without overflow at the edges.
    CTessPageProp wide;
    wide.SetPageLeftMargin(-1000000);
    wide.SetPageRightMargin(-1000000);
    wide.SetPageGutter(-1000000);
    const Outcome o = OpenAndExport(dir, wide, 1000000);
    EXPECT_EQ(o.opened, 1);
}

TEST(HostileBounds, MarginWidthOfExtremeStylesDoesNotOverflow)
{
    // Styles made in memory (a template, a dialog) are not bounded by the reader.
    CBoundsDoc doc;
    doc.AddDefaultFont();
    doc.AddParaStyles();
    CTessPageProp style;
    style.SetPageLeftMargin(INT_MIN);
    style.SetPageRightMargin(INT_MIN);
    style.SetPageGutter(INT_MIN);
    doc.AddPageProp(style);
    doc.SetPages({{{"text", 2}}});
    doc.m_nPageWidth = INT_MAX;
    CDocPosition pos(0, 0, 0);
    EXPECT_EQ(doc.GetPageMarginWidth(pos), INT_MAX);
    style.SetPageLeftMargin(INT_MAX);
    style.SetPageRightMargin(INT_MAX);
    style.SetPageGutter(0);
    doc.SetPageProp(0, style);
    doc.m_nPageWidth = INT_MIN;
    EXPECT_EQ(doc.GetPageMarginWidth(pos), INT_MIN);
}

TEST(HostileBounds, HugeCompoundDirectoryFailsTheOpenWithItsReason)
{
    const std::string dir = tesstest::NewDir("hostile-directory");
    const std::string script = tesstest::ReadFile(tesstest::TestPath("source") + "/platform/storage/tests/data/cfb_directory.py");
    for (const auto& [shape, count] : {std::pair{"chain", 40000}, std::pair{"balanced", 40000}, std::pair{"nested", 1000}})
    {
        const std::string path = dir + "/" + shape + std::to_string(count) + ".trn";
        ASSERT_EQ(stgtest::RunPython(script, {path, shape, std::to_string(count)}), "") << shape;
        const auto t = Clock::now();
        CBoundsDoc doc;
        EXPECT_EQ(doc.OpenRegularStorage(path.c_str()), 0) << shape;
        EXPECT_LT(Seconds(t), 1.0) << shape;
        const std::string reason = doc.GetOpenFailureReason().GetString();
        EXPECT_TRUE(reason.find("more entries") != std::string::npos || reason.find("nested deeper") != std::string::npos)
            << shape << ": " << reason;
    }
}

}  // namespace
