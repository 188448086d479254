// A bird cage's text comes from the transcript file: many line breaks under a wide row must lay
// out only the row printed, never the whole padded text.
#include "layout/ReducedLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostileReducedCage, ManyBreaksUnderAWideRowLayOutOneRow)
{
    std::string text = "start";
    for (int i = 0; i < 65536; ++i)
        text += "\r\n";
    text += "end";
    // 65536 rows of 20000 characters: about 1.3 GB if the whole text were laid out.
    const CString row = TessReducedCageRowText(text.c_str(), 20000, 3, 1);
    EXPECT_EQ(row.GetLength(), 2 + 20000);
    EXPECT_EQ(row.Left(7), CString(") start"));
    EXPECT_EQ(TessReducedCageRowText(text.c_str(), 20000, 70000, 70000), CString(") "));
    EXPECT_EQ(TessReducedCageRowText(text.c_str(), 0, 3, 1), CString(") "));
}

}  // namespace
