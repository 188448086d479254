/*
 * Plays small stroke files through the disk source and compares the steno that comes out. The file
 * dialog is answered from a list of paths and its requests are kept, so a test can check both what
 * was asked and what was read. Played takes a source from Open through its last stroke to Close.
 */
#include "stentura/StenturaDisk.h"
#include "tess_test.h"

#include "afx/profile.h"
#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class CDiskChoiceUI : public CScriptedUI {
public:
    std::vector<CString> paths;
    std::vector<CFileDialogRequest> requests;

    BOOL FileDialog(const CFileDialogRequest& request, CFileDialogResult& result) override
    {
        // Kept before the check for paths, so a cancelled dialog is recorded too.
        requests.push_back(request);
        if (paths.empty())
            return FALSE;
        result.paths = paths;
        return TRUE;
    }
};

// Writer stroke records of one key each: S- (byte 0, 0x08), -Z (byte 3, 0x01), A (byte 1, 0x04).
const std::string kS("\x08\x00\x00\x00", 4);
const std::string kZ("\x00\x00\x00\x01", 4);
const std::string kA("\x00\x04\x00\x00", 4);

// Returns the strokes joined with slashes; when Open does not succeed the text is empty and only
// pOpen tells why.
CString Played(CStenturaDisk& source, CDiskChoiceUI& ui, int* pOpen)
{
    CUIScope scope(&ui);
    *pOpen = source.Open();
    CString steno;
    if (*pOpen != StenoStreamReady)
        return steno;
    // Looked at only when no stroke is ready, so a source that neither delivers nor ends cannot
    // hang the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        CStroke s;
        const int r = source.GetStroke(s);
        if (r == StenoStreamReady)
            steno += (steno.IsEmpty() ? "" : "/") + s.GetStrCompressed(0);
        else if (r == StenoStreamEndOfFile || std::chrono::steady_clock::now() > end)
            break;
        else
            source.WaitForStroke(50);
    }
    source.Close();
    return steno;
}

} // namespace

// Files chosen together are read from the last name the dialog returned to the first; a part
// record at a file's end is left out; the folder is remembered.
TEST(StenturaDisk, FilesReadInReverseDialogOrder)
{
    const std::string dir = tesstest::NewDir("stentura-disk");
    tesstest::WriteFile(dir + "/File.001", kS + kZ);
    // Six bytes: one whole record and half of a second, so this file gives just A.
    tesstest::WriteFile(dir + "/File.002", kA + std::string("\x01\x02", 2));
    // Clears the remembered folder, so the request checked below has to carry the default one.
    AfxGetAppProfile()->WriteProfileString("Writer", "InitReadDir", nullptr);
    CDiskChoiceUI ui;
    ui.paths = {CString((dir + "/File.001").c_str()), CString((dir + "/File.002").c_str())};
    CStenturaDisk source(4);
    int open = -1;
    EXPECT_EQ(Played(source, ui, &open), "A/S/-Z");
    EXPECT_EQ(open, StenoStreamReady);
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].strTitle, "Select Stentura Disk Files");
    EXPECT_EQ(ui.requests[0].strFilter, "Stentura Files (File.*) | File.*||");
    EXPECT_EQ(ui.requests[0].strInitialDir, "A:\\");
    EXPECT_TRUE(ui.requests[0].bMultiSelect);
    EXPECT_EQ(AfxGetAppProfile()->GetProfileString("Writer", "InitReadDir", ""), CString((dir + "/").c_str()));

    CSteno preview;
    // The file holds two records, so a count of 1 shows that the last argument limits the preview.
    source.GetPreviewSteno(CString((dir + "/File.001").c_str()), preview, 1);
    EXPECT_EQ(preview.GetStrokeCount(), 1);
}

TEST(StenturaDisk, CancelAndMissingFile)
{
    CDiskChoiceUI cancel;
    CStenturaDisk a(4);
    int open = -1;
    Played(a, cancel, &open);
    EXPECT_EQ(open, StenoStreamUserAbort);

    CDiskChoiceUI missing;
    missing.paths = {CString((tesstest::TempDir() + "/no such/File.001").c_str())};
    CStenturaDisk b(4);
    Played(b, missing, &open);
    EXPECT_EQ(open, StenoStreamFileError);
}
