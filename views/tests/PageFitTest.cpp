// A transcript read with pages longer than its page style allows is laid out into pages of the
// style: every line kept in order, each page within twice its lines per page, hard page breaks
// where they were.
#include "layout/PageFit.h"

#include "ViewFixture.h"

#include <gtest/gtest.h>

TEST(PageFit, LongPagesSplitIntoPagesOfTheirStyleKeepingOrderAndPageBreaks)
{
    CViewDoc doc;
    std::vector<std::string> first, second;
    for (int i = 0; i < 60; ++i)
        first.push_back("a" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        second.push_back("b" + std::to_string(i));
    SetViewPages(doc, {first, second});
    doc.SetPageBreak(1, 1);
    const int lpp = doc.GetPageProp(0).GetLinesPerPage();
    const int spacing = doc.GetParaProp(0).GetSpacing();
    ASSERT_GT(lpp, 0);
    ASSERT_GT(spacing, 0);
    const int perPage = 2 * lpp / spacing;

    const int added = TessFitPagesToStyles(&doc);
    const int pagesOfFirst = (60 + perPage - 1) / perPage;
    EXPECT_EQ(added, pagesOfFirst - 1);
    ASSERT_EQ(doc.GetNumPages(), pagesOfFirst + 1);
    std::vector<std::string> all;
    for (int p = 0; p < doc.GetNumPages(); ++p)
    {
        EXPECT_LE(doc.GetNumPrintLines(p), 2 * lpp) << p;
        // The new pages continue the text; the page that began with a break still does.
        EXPECT_EQ(doc.IsPageBreak(p) != 0, p == pagesOfFirst) << p;
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            all.push_back(std::string(doc.LineGetText(CDocPosition(p, l, 0)).GetString()));
    }
    std::vector<std::string> want = first;
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(all, want);
    EXPECT_EQ(doc.GetPageNumLines(0), perPage);
    // A second pass finds nothing to do.
    EXPECT_EQ(TessFitPagesToStyles(&doc), 0);
}
