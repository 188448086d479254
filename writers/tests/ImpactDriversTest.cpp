#include "PtyWriterSupport.h"

#include "impact/ImpactDrivers.h"
#include "tess_test.h"

#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <string>

using namespace ptywriter;

namespace {

std::string DisplayOf(const char* steno) { return std::string(CSteno(steno, 0).GetStrDisplay(0)); }

class CChoiceUI : public CScriptedUI {
public:
    std::vector<CString> paths;
    BOOL FileDialog(const CFileDialogRequest&, CFileDialogResult& result) override
    {
        if (paths.empty())
            return FALSE;
        result.paths = paths;
        return TRUE;
    }
};

// The strokes of the files chosen in this order in the dialog; *pOpen gets Open's result.
std::string ReadDisk(const std::vector<std::string>& texts, int* pOpen = nullptr)
{
    const std::string dir = tesstest::NewDir("impact");
    CChoiceUI ui;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string path = dir + "/job" + std::to_string(i) + ".imp";
        tesstest::WriteFile(path, texts[i]);
        ui.paths.push_back(path.c_str());
    }
    CUIScope scope(&ui);
    SourcePtr source = NewSource(6);
    const int open = source->Open();
    if (pOpen)
        *pOpen = open;
    if (open != StenoStreamReady)
        return "";
    bool ended = false;
    const std::string text = Text(Take(*source, 1000, &ended));
    EXPECT_TRUE(ended);
    return text;
}

struct DiskCase {
    const char* what;
    std::vector<std::string> files;
    const char* strokes;
};

const DiskCase kDisk[] = {
    {"groups of one and two strokes", {"{STKPW}{HR/A}"}, "STKPW/HR/A"},
    {"text outside groups is skipped", {"\r\n{STKPW}\r\nnoise{A}\r\n"}, "STKPW/A"},
    {"a brace inside a group is ignored", {"{ST{KP}"}, "STKP"},
    {"empty groups give nothing", {"{}{}{A}"}, "A"},
    {"the last name the dialog returned is read first", {"{A}", "{O}"}, "O/A"},
    {"a group left open goes on in the next file", {"{E}", "{A"}, "A/E"},
    {"a group past the cap is dropped", {"{" + std::string(5000, 'S') + "}{A}"}, "A"},
};

} // namespace

TEST(HostileImpactDisk, FilesAsTheWriterWritesThem)
{
    for (const DiskCase& c : kDisk) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadDisk(c.files), DisplayOf(c.strokes));
    }
}

TEST(ImpactDisk, CancelAndMissingFiles)
{
    CChoiceUI ui;
    CUIScope scope(&ui);
    SourcePtr source = NewSource(6);
    EXPECT_EQ(source->Open(), StenoStreamUserAbort);
    ui.paths = {(tesstest::TempDir() + "/none.imp").c_str()};
    EXPECT_EQ(source->Open(), StenoStreamFileError);
}

TEST(ImpactDisk, PreviewCollectsTextBetweenGroups)
{
    const std::string path = tesstest::NewDir("impact-preview") + "/p.imp";
    tesstest::WriteFile(path, "{STKPW}T{HR/A}{O}");
    SourcePtr source = NewSource(6);
    CSteno steno;
    source->GetPreviewSteno(path.c_str(), steno, 10);
    // The T between the groups joins the next group; one stroke a group.
    EXPECT_EQ(std::string(steno.GetStrDisplay(0)), DisplayOf("STKPW/THR/O"));
    source->GetPreviewSteno(path.c_str(), steno, 1);
    EXPECT_EQ(std::string(steno.GetStrDisplay(0)), DisplayOf("STKPW"));
}

// A group split by a short gap is one group and "{ST{KP}" is STKP; a group that the line's pause
// leaves open, or whose stroke grows past any stroke's text, is dropped and the next "{" starts
// the next group.
TEST(HostileImpactRealtime, GroupsFromTheLine)
{
    WriterOnPort w;
    w.writer.Wait(200)
        .SendText("{STKPW}\r\n{HR/")
        .Wait(20)
        .SendText("A}{ST{KP}")
        .SendText("{" + std::string(5000, 'S') + "}{O}")
        .SendText("{TK")
        .Wait(300)
        .SendText("{E}")
        .SendText("{" + std::string(kImpactLongestStroke + 1, 'S') + "{U}")
        .SendText("{@#STKPWHRAO*EUFRPBLGTSDZ}")
        .Wait(300);
    w.writer.Start();
    SourcePtr source = NewSource(7);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    // The last group is every key: the longest stroke a writer sends.
    static_assert(sizeof("@#STKPWHRAO*EUFRPBLGTSDZ") - 1 == kImpactLongestStroke);
    EXPECT_EQ(Text(Take(*source, 8, nullptr, 8000)), DisplayOf("STKPW/HR/A/STKP/O/E/U/@#STKPWHRAO*EUFRPBLGTSDZ"));
    source->Close();
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
}
