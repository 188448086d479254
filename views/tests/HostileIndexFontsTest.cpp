// Index fonts stored in the profile are outside bytes: a value of the wrong size counts as
// missing, and a face name without its terminating zero is cut at the LOGFONT's end.
#include "ViewFixture.h"
#include "index/IndexDlg.h"

#include "afx/profile.h"
#include "storage/TranscriptIndexer.h"
#include "ui/print.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(HostileIndexFonts, WrongSizesAndUnterminatedFacesAreSafe)
{
    CAppProfile* profile = AfxGetAppProfile();
    struct Case
    {
        size_t bytes;
        bool used;  // taken as the stored font
    } cases[] = {{0, false}, {59, false}, {61, false}, {4096, false}, {60, true}};
    for (const Case& c : cases)
    {
        std::vector<BYTE> data(c.bytes, 0x41);  // every face byte 'A', no terminating zero
        if (c.bytes >= 20)
            std::memset(data.data(), 0, 20);  // heights and weight 0
        profile->WriteProfileBinary("PrintIndex", "WordFont", data.data(), static_cast<UINT>(data.size()));
        profile->WriteProfileBinary("PrintIndex", "PositionFont", data.data(), static_cast<UINT>(data.size()));
        CViewDoc doc;
        CTranscriptIndexer indexer(&doc);
        CIndexDlg dlg(&doc, &indexer);
        const CString face(dlg.m_pWordFont->lfFaceName);
        if (c.used)
            EXPECT_EQ(face.GetLength(), LF_FACESIZE - 1) << c.bytes;
        else
            EXPECT_EQ(face, CString("Courier New")) << c.bytes;

        // The index page reads the same values.
        SetViewPages(doc, {{"alpha beta gamma "}});
        CTestView view(&doc);
        view.m_pIndexer->SetDocument(&doc);
        ASSERT_TRUE(view.m_pIndexer->CreateIndex(""));
        ASSERT_TRUE(view.BeginIndexWalk());
        CRecordingDC dc(1440, CSize(12240, 15840));
        dc.SetPrinting(TRUE);
        dc.SetMapMode(MM_TWIPS);
        CPrintInfo info;
        view.m_nPrintKind = 2;
        view.PrintIndexPage(&dc, &info, &dc, 0);
        EXPECT_FALSE(dc.TextOps().empty()) << c.bytes;
    }
    profile->WriteProfileString("PrintIndex", nullptr, nullptr);
}

}  // namespace
