#include "files/RtfStenoClient.h"
#include "files/RtfStenoFile.h"
#include "files/TessStenoFile.h"
#include "stream/KRFileDialog.h"
#include "tess_test.h"

#include "afx/profile.h"
#include "ui/filedialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

// The day the tests run on (UTC, as the test main pins TZ).
const CTime32 kToday(2026, 3, 4, 12, 0, 0, -1);

// The file dialog as a user answers it: the chosen paths (empty: cancel); it also asks the
// dialog's preview for the files in previewOf, as selecting them would.
class CFileChoiceUI : public CScriptedUI {
public:
    std::vector<CString> paths;
    std::vector<CString> previewOf;
    std::vector<std::vector<CString>> previews;
    std::vector<CFileDialogRequest> requests;

    BOOL FileDialog(const CFileDialogRequest& request, CFileDialogResult& result) override
    {
        requests.push_back(request);
        if (const auto preview = AfxGetFileDialogPreview())
            for (const CString& p : previewOf)
                previews.push_back(preview(p));
        if (paths.empty())
            return FALSE;
        result.paths = paths;
        return TRUE;
    }
};

struct Record {
    const char* steno;
    LONG time;
};

std::string StnBytes(std::initializer_list<Record> records)
{
    std::string bytes;
    for (const Record& r : records) {
        const UINT keys = CStroke(CString(r.steno), 0).GetUINT();
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((keys >> (8 * i)) & 0xFF);
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((static_cast<UINT>(r.time) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Polls until the source ends; gives up after 10 s.
std::vector<CStroke> Drain(CStenoStream& source)
{
    std::vector<CStroke> out;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    CStroke stroke;
    int r;
    while ((r = source.GetStroke(stroke)) != StenoStreamEndOfFile && std::chrono::steady_clock::now() < limit) {
        if (r == StenoStreamReady)
            out.push_back(stroke);
        else
            source.WaitForStroke(50);
    }
    return out;
}

std::vector<CStroke> Play(CStenoStream& source, CFileChoiceUI& ui, int* pOpen = nullptr)
{
    CUIScope scope(&ui);
    const int open = source.Open();
    if (pOpen)
        *pOpen = open;
    if (open != StenoStreamReady)
        return {};
    std::vector<CStroke> strokes = Drain(source);
    source.Close();
    return strokes;
}

CString Steno(const std::vector<CStroke>& strokes)
{
    CString s;
    for (const CStroke& stroke : strokes)
        s += (s.IsEmpty() ? "" : "/") + stroke.GetStrCompressed(0);
    return s;
}

class StenoFiles : public ::testing::Test {
protected:
    void SetUp() override { m_dir = tesstest::NewDir("stn"); }
    CString Write(const std::string& name, const std::string& bytes)
    {
        tesstest::WriteFile(m_dir + "/" + name, bytes);
        return CString((m_dir + "/" + name).c_str());
    }

    std::string m_dir;
    CManualClock m_clock{kToday.GetTime()};
    CClockScope m_clockScope{&m_clock};
};

TEST_F(StenoFiles, TwoFilesAreReadInReverseDialogOrderWithTheirStamps)
{
    const CString a = Write("a.stn", StnBytes({{"KAT", 1000}, {"-T", 1001}}));
    // The second file ends in an incomplete record: reading stops there and goes on with the next.
    const CString b = Write("b.stn", StnBytes({{"TKOG", 2000}, {"S", 2001}}) + std::string("\x01\x02\x03\x04\x05", 5));
    AfxGetAppProfile()->WriteProfileString("Writer", "InitReadDir", nullptr);
    CFileChoiceUI ui;
    ui.paths = {a, b};
    CTessStenoFile source(8);
    const std::vector<CStroke> strokes = Play(source, ui);

    EXPECT_EQ(Steno(strokes), "TKO-G/S/KA-T/-T");
    ASSERT_EQ(strokes.size(), 4u);
    const LONG stamps[] = {2000, 2001, 1000, 1001};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(strokes[i].GetTimeStamp().GetTime(), stamps[i]);

    ASSERT_EQ(ui.requests.size(), 1u);
    const CFileDialogRequest& req = ui.requests[0];
    EXPECT_EQ(req.strTitle, "Select Steno File");
    EXPECT_EQ(req.strFilter, "Steno Files (*.stn) | *.stn||");
    EXPECT_EQ(req.strInitialDir, "A:\\");
    EXPECT_TRUE(req.bMultiSelect);
    EXPECT_TRUE(req.dwFlags & OFN_FILEMUSTEXIST);
    // The folder of the choice is where the next choice starts.
    EXPECT_EQ(AfxGetAppProfile()->GetProfileString("Writer", "InitReadDir", ""), CString((m_dir + "/").c_str()));
    CFileChoiceUI again;
    CTessStenoFile second(8);
    int open = -1;
    Play(second, again, &open);
    EXPECT_EQ(open, StenoStreamUserAbort);
    ASSERT_EQ(again.requests.size(), 1u);
    EXPECT_EQ(again.requests[0].strInitialDir, CString((m_dir + "/").c_str()));
}

TEST_F(StenoFiles, OpeningAndMissingFiles)
{
    const CString good = Write("good.stn", StnBytes({{"KAT", 1}}));
    const CString later = Write("later.stn", StnBytes({{"-T", 2}}));
    const CString missing = CString((m_dir + "/missing.stn").c_str());
    struct Case {
        std::vector<CString> chosen;  // as the dialog returns them
        int open;
        const char* steno;
    };
    const Case cases[] = {
        {{}, StenoStreamUserAbort, ""},
        {{missing}, StenoStreamFileError, ""},
        // A next file that cannot be opened ends the reading, even with a file after it.
        {{later, missing, good}, StenoStreamReady, "KA-T"},
        {{later, good}, StenoStreamReady, "KA-T/-T"},
        {{Write("empty.stn", ""), Write("short.stn", "\x01\x02\x03")}, StenoStreamReady, ""},
    };
    for (const Case& c : cases) {
        CFileChoiceUI ui;
        ui.paths = c.chosen;
        CTessStenoFile source(8);
        int open = -1;
        EXPECT_EQ(Steno(Play(source, ui, &open)), c.steno);
        EXPECT_EQ(open, c.open);
    }
}

// The file source never keeps more than 128 strokes queued: a program that does not poll holds
// it back, and its read delay grows.
TEST_F(StenoFiles, ThrottleOnTheQueueLength)
{
    class CThrottled : public CTessStenoFile {
    public:
        using CTessStenoFile::CTessStenoFile;
        using CTessStenoFile::GetQueuedCount;
        using CTessStenoFile::GetReadDelay;
    };
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += StnBytes({{i % 2 ? "KAT" : "-T", i}});
    CFileChoiceUI ui;
    ui.paths = {Write("long.stn", bytes)};
    CUIScope scope(&ui);
    CThrottled source(8);
    EXPECT_EQ(source.GetReadDelay(), 0);
    ASSERT_EQ(source.Open(), StenoStreamReady);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.GetReadDelay() < 15 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(source.GetReadDelay(), 15);
    EXPECT_EQ(source.GetQueuedCount(), 128);

    const std::vector<CStroke> strokes = Drain(source);
    ASSERT_EQ(strokes.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(strokes[static_cast<size_t>(i)].GetTimeStamp().GetTime(), i);
    source.Close();
}

TEST_F(StenoFiles, PreviewShowsTheFirstStrokes)
{
    std::string stn;
    CString rtf = "{\\rtf1\\ansi";
    for (int i = 0; i < 120; ++i) {
        stn += StnBytes({{"KAT", i}});
        rtf += "{\\*\\cxs KAT}";
    }
    rtf += "}";
    const CString stnPath = Write("p.stn", stn);
    const CString rtfPath = Write("p.rtf", rtf.GetString());

    // Through the dialog: one line a stroke in the spaced form; a ".stn" file shows 100 strokes,
    // an RTF steno file all of them.
    CFileChoiceUI ui;
    ui.previewOf = {stnPath, rtfPath, "no-folder.stn"};
    CUIScope scope(&ui);
    CTessStenoFile stnSource(8);
    EXPECT_EQ(stnSource.Open(), StenoStreamUserAbort);
    CRtfStenoFile rtfSource(22);
    EXPECT_EQ(rtfSource.Open(), StenoStreamUserAbort);
    // Each source previews the three selections: [0..2] the ".stn" source, [3..5] the RTF one.
    ASSERT_EQ(ui.previews.size(), 6u);
    EXPECT_EQ(ui.previews[0].size(), 100u);
    EXPECT_EQ(ui.previews[0][0], CStroke(CString("KAT"), 0).GetStrSpaced(0));
    EXPECT_TRUE(ui.previews[2].empty());
    EXPECT_EQ(ui.previews[4].size(), 120u);
    EXPECT_TRUE(ui.previews[5].empty());
    EXPECT_EQ(ui.previews[4].back(), CStroke(CString("KAT"), 0).GetStrSpaced(0));

    CSteno steno;
    stnSource.GetPreviewSteno(stnPath, steno, 3);
    EXPECT_EQ(steno.GetStrokeCount(), 3);
    EXPECT_EQ(steno[2].GetTimeStamp().GetTime(), 2);
}

TEST(KRFileDialog, PreviewPathOfASelection)
{
    const char* const cases[][2] = {
        {"name.stn", ""},
        {"/home/u/name.stn", "/home/u/name.stn"},
        {"C:\\Steno\\name.stn", "C:\\Steno\\name.stn"},
        {"C:\\Steno\\\"a.stn\" \"b.stn\"", "C:\\Steno\\b.stn"},
        {"/home/u/\"a.stn\" \"b.stn\"", "/home/u/b.stn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKRFileDialog::PreviewPath(c[0]), c[1]) << c[0];
}

// --- RTF steno files ---------------------------------------------------------------------------

struct RtfCase {
    const char* body;
    const char* steno;
    // Per stroke: the stored time of day as h*10000 + m*100 + s, or -1 for no stamp; and the
    // milliseconds since the previous stroke.
    std::vector<int> times;
    std::vector<UINT> elapsed;
};

LONG TodayAt(int hms)
{
    return CTime32(2026, 3, 4, static_cast<unsigned long>(hms / 10000), static_cast<unsigned long>(hms / 100 % 100),
                   static_cast<unsigned long>(hms % 100), -1)
        .GetTime();
}

TEST_F(StenoFiles, RtfStenoGroupsWithTheirTimesAndDurations)
{
    const RtfCase cases[] = {
        // A time group before its steno group stamps the strokes that follow.
        {"{\\*\\cxt 10:11:12:13}{\\*\\cxs KAT}", "KA-T", {101112}, {0}},
        // After it: the strokes of the steno group before it (only the last group waits).
        {"{\\*\\cxs KAT}{\\*\\cxs -T}{\\*\\cxt 09:08:07:00}", "KA-T/-T", {-1, 90807}, {0, 0}},
        {"{\\*\\cxs KAT/-T}{\\*\\cxt 1:2:3:0}", "KA-T/-T", {10203, 10203}, {0, 0}},
        // A partial time group keeps the parts it lacks from the group before.
        {"{\\*\\cxt 1:2:3:4}{\\*\\cxs A}{\\*\\cxt 5}{\\*\\cxs O}{\\*\\cxt 7:6}{\\*\\cxs E}", "A/O/-E",
         {10203, 10203, 10207}, {0, 0, 0}},
        // Durations: ((h * 60 + m) * 60 + s) * 1000 + frames * 33 ms, before or after.
        {"{\\*\\cxs A}{\\*\\cxe 0:0:1:3}{\\*\\cxe 0:0:0:1}{\\*\\cxs O}", "A/O", {-1, -1}, {1099, 33}},
        {"{\\*\\cxe 1:0:0:0}{\\*\\cxs A}", "A", {-1}, {3600000}},
        // Text after a nested group inside a steno group, and text elsewhere, is not steno.
        {"{\\*\\cxs KAT{\\*\\cxsystem S}-T}", "KA-T", {-1}, {0}},
        {"hello {\\*\\cxsystem TKOG}{\\info{\\author PH}}\\par{\\*\\cxs S}", "S", {-1}, {0}},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.body);
        CFileChoiceUI ui;
        ui.paths = {Write("t.rtf", std::string("{\\rtf1\\ansi{\\*\\cxsystem Tessaly}") + c.body + "}")};
        CRtfStenoFile source(22);
        const std::vector<CStroke> strokes = Play(source, ui);
        EXPECT_EQ(Steno(strokes), c.steno);
        ASSERT_EQ(strokes.size(), c.times.size());
        for (size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_EQ(strokes[i].GetTimeStamp().GetTime(), c.times[i] < 0 ? 0 : TodayAt(c.times[i])) << i;
            EXPECT_EQ(strokes[i].GetElapsed(), c.elapsed[i]) << i;
        }
        ASSERT_EQ(ui.requests.size(), 1u);
        EXPECT_EQ(ui.requests[0].strFilter, "RTF Steno Files (*.rtf) | *.rtf||");
        EXPECT_FALSE(ui.requests[0].bMultiSelect);
        EXPECT_TRUE(ui.requests[0].strInitialDir.IsEmpty());
    }
}

TEST_F(StenoFiles, RtfPartialTimeGroupKeepsTheEarlierParts)
{
    CSteno steno;
    CRtfStenoClient client(&steno, 0);
    CMemFile file;
    const char rtf[] = "{\\rtf1{\\*\\cxt 1:2:3:4}{\\*\\cxt 5}}";
    file.Write(rtf, sizeof rtf - 1);
    file.SeekToBegin();
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    EXPECT_EQ(client.GetTimeHours(), 1);
    EXPECT_EQ(client.GetTimeMinutes(), 2);
    EXPECT_EQ(client.GetTimeSeconds(), 3);
    EXPECT_EQ(client.GetTimeFrames(), 5);
}

TEST_F(StenoFiles, RtfFileThatCannotBeOpened)
{
    CFileChoiceUI ui;
    ui.paths = {CString((m_dir + "/none.rtf").c_str())};
    CRtfStenoFile source(22);
    int open = -1;
    Play(source, ui, &open);
    EXPECT_EQ(open, StenoStreamFileError);
    CFileChoiceUI cancel;
    CRtfStenoFile other(22);
    Play(other, cancel, &open);
    EXPECT_EQ(open, StenoStreamUserAbort);
}

// Damaged and hostile files: whatever the bytes, the sources hand out what they can read and end.
TEST_F(StenoFiles, HostileStenoFiles)
{
    std::mt19937 rng(57);
    const char* const rtfPieces[] = {"{", "}", "\\*", "\\cxs ", "\\cxt ", "\\cxe ", ":", "99999999999", "-1", "KAT/",
                                     "\\'", "\\bin5 ", " ", "STPH", "\\par", "\\u-3", ":::", "0"};
    for (int round = 0; round < 60; ++round) {
        std::string noise(rng() % 400, '\0');
        for (char& ch : noise)
            ch = static_cast<char>(rng());
        CFileChoiceUI stnUi;
        stnUi.paths = {Write("h.stn", noise)};
        CTessStenoFile stn(8);
        EXPECT_EQ(Play(stn, stnUi).size(), noise.size() / 8);

        std::string rtf = "{\\rtf1";
        for (int i = 0; i < 60; ++i)
            rtf += rng() % 5 ? rtfPieces[rng() % std::size(rtfPieces)] : std::string(1, static_cast<char>(rng()));
        CFileChoiceUI rtfUi;
        rtfUi.paths = {Write("h.rtf", rtf)};
        CRtfStenoFile source(22);
        Play(source, rtfUi);
    }
}

}  // namespace
