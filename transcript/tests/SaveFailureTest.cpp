// Saves that cannot be done tell the user once and never throw out of the command: a document
// whose pages hold no lines saved in every format of the table, a converter that does not
// finish in time, and an open that is refused.
#include "RtfFixture.h"

#include "afx/ui_service.h"
#include "storage/DesktopWindows.h"
#include "storage/DocConverter.h"
#include "tess_test.h"
#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

class CNoWindows : public IDesktopWindowSource
{
public:
    std::vector<CDesktopWindow> TopLevelWindows() override { return {}; }
};

struct SaveFailure : ::testing::Test
{
    CScriptedUI ui;
    CUIScope uiScope{&ui};
    CNoWindows windows;
    CDesktopWindowScope windowScope{&windows};
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope metricsScope{&metrics};
    std::string dir = tesstest::NewDir("save-failure");

    // What the user was told, questions left out.
    std::vector<std::string> Told() const
    {
        std::vector<std::string> out;
        for (const CScriptedUI::Message& m : ui.Messages())
            if ((m.type & MB_TYPEMASK) == MB_OK)
                out.push_back(m.text.GetString());
        return out;
    }
    // Runs a save or open and fails the test when an exception leaves it.
    template <class F>
    BOOL NoThrow(F f)
    {
        try
        {
            return f();
        }
        catch (...)
        {
            ADD_FAILURE() << "an exception left the command";
            return FALSE;
        }
    }
};

// PATH for the life of the object.
class CPathScope
{
public:
    explicit CPathScope(const std::string& path)
    {
        if (const char* old = getenv("PATH"))
            m_old = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~CPathScope() { setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// Every extension the save table writes, RTF/CRE by its marker.
const char* const kFormats[] = {"trn", "amc", "amz", "txt", "pim", "sum", "rtf", "rtf-cre", "doc", "dtm"};

TEST_F(SaveFailure, ADocumentWhosePagesHoldNoLinesSavesInEveryFormat)
{
    const bool bOffice = CDocConverter().IsAvailable() != 0;
    for (int nPages : {1, 3})
        for (const char* ext : kFormats)
        {
            const std::string name = ext;
            SCOPED_TRACE(name + ", pages " + std::to_string(nPages));
            if (name == "doc" && !bOffice)
                continue;
            CRtfDoc doc;
            doc.AddStroke("KAT", CTime32(2003, 4, 5, 10, 0, 0, -1));
            doc.SetPages(std::vector<std::vector<FixtureLine>>(static_cast<size_t>(nPages), {{"", 0}}));
            for (int p = 0; p < nPages; ++p)
                doc.m_Pages[p].RemoveAllLines();
            const std::string base = dir + "/empty" + std::to_string(nPages);
            const std::string path = base + "." + name;
            const std::string file = name == "rtf-cre" ? base + ".rtf" : path;
            ui.Clear();
            ASSERT_TRUE(NoThrow([&] { return doc.OnSaveDocument(path.c_str()); }));
            EXPECT_TRUE(Told().empty()) << Told().front();
            EXPECT_TRUE(std::filesystem::exists(file));
            // And the file opens again: the transcript and RTF hold no text (a page image keeps
            // the page's blank lines).
            if (name == "amc" || name == "amz" || name == "sum" || name == "dtm")
                continue;  // exchange files of their own readers, opened elsewhere
            CRtfDoc back;
            ASSERT_TRUE(NoThrow([&] { return back.OnOpenDocument(path.c_str()); })) << ui.LastMessage().GetString();
            if (name != "txt" && name != "pim")
            {
                EXPECT_EQ("", FlatText(back));
            }
        }
}

// A writer that cannot go on (a line of a style the document does not have) is told once, with
// its reason, and the file already there is kept.
TEST_F(SaveFailure, AWriterThatFailsIsToldOnceAndTheFileStays)
{
    const bool bOffice = CDocConverter().IsAvailable() != 0;
    for (const char* ext : {"rtf", "rtf-cre", "doc"})
    {
        const std::string name = ext;
        SCOPED_TRACE(name);
        if (name == "doc" && !bOffice)
            continue;
        const std::string path = dir + "/kept." + name;
        const std::string file = name == "rtf-cre" ? dir + "/kept.rtf" : path;
        tesstest::WriteFile(file, "the earlier file");
        CRtfDoc doc;
        doc.SetPages({{{"Q.>Where?<", 3}, {"A.>Home.", 77}}});
        ui.Clear();
        EXPECT_FALSE(NoThrow([&] { return doc.OnSaveDocument(path.c_str()); }));
        ASSERT_EQ(1u, Told().size());
        EXPECT_NE(std::string::npos, Told().front().find("An invalid argument was encountered.")) << Told().front();
        EXPECT_EQ(0u, Told().front().find(name == "doc" ? "Cannot save transcript file. " : "Failed to save document."));
        EXPECT_EQ("the earlier file", tesstest::ReadFile(file));
    }
}

// A converter that does not finish is stopped at the limit and says so.
TEST_F(SaveFailure, AConverterThatDoesNotFinishSaysItTimedOut)
{
    const std::string bin = tesstest::NewDir("hanging-office");
    tesstest::WriteFile(bin + "/soffice", "#!/bin/sh\nexec sleep 600\n");
    std::filesystem::permissions(bin + "/soffice", std::filesystem::perms::owner_all);
    CPathScope path(bin + ":/usr/bin:/bin");
    const std::string source = dir + "/in.rtf";
    tesstest::WriteFile(source, "{\\rtf1 text}");
    CDocConverter converter;
    ASSERT_EQ(1, converter.IsAvailable());
    converter.SetTimeout(1);
    try
    {
        converter.Convert(source.c_str(), (dir + "/out.doc").c_str(), CDocConverter::FormatDocument);
        ADD_FAILURE() << "no exception";
    }
    catch (CDocConverterException& e)
    {
        EXPECT_EQ("The conversion did not finish within 1 seconds and was stopped.", std::string(e.m_strMessage));
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.doc"));
}

// A transcript of a newer version is refused with that reason alone, once, and the document
// keeps the reason.
TEST_F(SaveFailure, ARefusedOpenKeepsItsReason)
{
    const std::string path = dir + "/newer.trn";
    {
        CRtfDoc doc;
        doc.SetPages({{{"text", 2}}});
        ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), 0, 300, false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    const std::string refusal = "You need a newer version of this program to read this transcript";
    CRtfDoc doc;
    doc.SetPages({{{"kept", 2}}});
    ui.Clear();
    EXPECT_FALSE(NoThrow([&] { return doc.OnOpenDocument(path.c_str()); }));
    EXPECT_EQ(std::vector<std::string>{refusal}, Told());
    EXPECT_EQ(refusal, std::string(doc.GetOpenFailureReason()));
    EXPECT_EQ("kept", FlatText(doc));

    CRtfDoc other;
    ui.Clear();
    EXPECT_EQ(0, other.OpenRegularStorage(path.c_str()));
    EXPECT_EQ(std::vector<std::string>{refusal}, Told());
    EXPECT_EQ(refusal, std::string(other.GetOpenFailureReason()));

    // A file that is not there: the reason is the file system's.
    CRtfDoc missing;
    ui.Clear();
    EXPECT_FALSE(NoThrow([&] { return missing.OnOpenDocument((dir + "/none.rtf").c_str()); }));
    EXPECT_EQ(1u, Told().size());
    EXPECT_FALSE(missing.GetOpenFailureReason().IsEmpty());
}

}  // namespace
