// The ".doc" road through the office converter: a real conversion both ways, and the message
// when the converter is not installed.
#include "EditFixture.h"

#include "afx/ui_service.h"
#include "storage/DocConverter.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{

// One page property is added on construction, so the page property table has an entry before
// SetPages or OpenDocFile fills the document.
class CWordDoc : public CEditDoc
{
public:
    CWordDoc() { AddPageProp(CTessPageProp()); }
};

// Lines of all pages go into one list in page order, so the result doesn't show where a page ends.
// A test that cares about page breaks has to compare the page count as well.
std::vector<std::string> LineTexts(CTranscriptDoc& doc)
{
    std::vector<std::string> lines;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            lines.push_back(static_cast<const char*>(doc.CopyLine(CDocPosition(p, l, 0)).ToCString()));
    return lines;
}

// PATH for the life of the object.
class CPathScope
{
public:
    explicit CPathScope(const char* pszPath)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may not survive the change.
        if (const char* old = getenv("PATH"))
            m_old = old;
        setenv("PATH", pszPath, 1);
    }
    ~CPathScope() { setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// The Word document stream of an OLE compound file, as a reader of that format sees it.
bool IsWordDocument(const std::string& path)
{
    // The absolute interpreter path works whatever PATH holds, and the single quotes keep a file
    // path with spaces as one argument. The script exits with 0 if the stream exists and 3 if not;
    // a Python error also gives a nonzero code and so counts as no.
    const std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                            "sys.exit(0 if o.exists('WordDocument') else 3)\" '" +
                            path + "'";
    const int rc = system(cmd.c_str());
    // The value from system is a wait status, not an exit code, so a normal exit is checked before
    // the code is taken out of it.
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

TEST(DocConverter, SavesAWordDocumentAndReadsItBack)
{
    CDocConverter converter;
    if (!converter.IsAvailable())
        GTEST_SKIP() << "soffice is not installed";
    CScriptedUI ui;
    CUIScope scope(&ui);
    CWordDoc doc;
    // Every line a paragraph, as the word processor keeps them; the page break stays.
    doc.SetPages({{{"Q.>Did you see the car?<", 3}, {"A.>Yes, it was red-and white.<", 0}, {"{plain} \\ text<", 2}},
                  {{"Page two starts here.<", 2}, {"and ends here", 2}}});
    // Both the directory and the file name contain a space, so the save, the stream check and the
    // reopening all have to cope with one.
    const std::string path = tesstest::NewDir("doc convert") + "/my transcript.doc";
    ASSERT_TRUE(doc.SaveDocFile(path.c_str())) << ui.LastMessage().GetString();
    EXPECT_TRUE(ui.Messages().empty());
    std::ifstream in(path, std::ios::binary);
    // Zero filling makes a short or failed read compare unequal. The array has no terminator, so
    // the length 8 is given explicitly below.
    char head[8] = {};
    in.read(head, 8);
    EXPECT_EQ(std::string(head, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_TRUE(IsWordDocument(path));

    CWordDoc back;
    // The second document starts with a single empty line, so equal texts can only come from the
    // file.
    back.SetPages({{{"", 2}}});
    ASSERT_TRUE(back.OpenDocFile(path.c_str())) << ui.LastMessage().GetString();
    EXPECT_EQ(LineTexts(back), LineTexts(doc));
    // LineTexts drops the page boundaries; this count shows that the page break came through.
    EXPECT_EQ(back.GetNumPages(), 2);
}

TEST(DocConverter, MissingConverterGivesTheMessage)
{
    // A directory that exists but holds nothing becomes the whole PATH, so a search for the
    // converter finds none even on a machine that has it. It is set before the converter is
    // constructed.
    const std::string empty = tesstest::NewDir("no-office");
    CPathScope path(empty.c_str());
    CDocConverter converter;
    EXPECT_EQ(converter.IsAvailable(), 0);
    CScriptedUI ui;
    CUIScope scope(&ui);
    CWordDoc doc;
    doc.SetPages({{{"text", 2}}});
    const std::string target = empty + "/out.doc";
    EXPECT_FALSE(doc.SaveDocFile(target.c_str()));
    EXPECT_FALSE(doc.OpenDocFile(target.c_str()));
    // The save and the open add one message each. The file to open doesn't exist either, yet the
    // text is about the missing converter.
    ASSERT_EQ(ui.Messages().size(), 2u);
    for (const auto& m : ui.Messages())
        EXPECT_EQ(m.text, "Microsoft Word is not available on this machine.");
    EXPECT_FALSE(std::ifstream(target).good());
    try
    {
        // Called directly, the converter throws instead of showing a message; the next line runs
        // only if it didn't.
        converter.Convert(target.c_str(), target.c_str(), CDocConverter::FormatRtf);
        ADD_FAILURE() << "no exception";
    }
    catch (CDocConverterException& e)
    {
        // Eight bytes hold seven characters and the terminator, so the long message is cut to
        // "Can't c" and the call still succeeds.
        char buf[8];
        EXPECT_TRUE(e.GetErrorMessage(buf, sizeof buf));
        EXPECT_STREQ(buf, "Can't c");
        EXPECT_EQ(e.m_strMessage, "Can't create Word OLE Automation server.");
    }
}

TEST(DocConverter, MissingSourceIsReported)
{
    CDocConverter converter;
    if (!converter.IsAvailable())
        GTEST_SKIP() << "soffice is not installed";
    const std::string dir = tesstest::NewDir("doc missing");
    try
    {
        converter.Convert((dir + "/none.doc").c_str(), (dir + "/out.rtf").c_str(), CDocConverter::FormatRtf);
        ADD_FAILURE() << "no exception";
    }
    catch (CDocConverterException& e)
    {
        EXPECT_EQ(e.m_strMessage, "Can't open source file.");
    }
    // A failed conversion must not leave an output file behind.
    EXPECT_FALSE(std::ifstream(dir + "/out.rtf").good());
}

}  // namespace
