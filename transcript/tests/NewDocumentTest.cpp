// New documents, the template file and its application, header records and the format fonts.
#include "DocFixture.h"
#include "LineText.h"

#include "afx/file.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// The using-declarations make these base members public, so tests can set a field straight and no
// setter changes anything else on the way.
class CNewDoc : public CFixtureDoc
{
public:
    using CTranscriptDoc::m_Footer;
    using CTranscriptDoc::m_IndexPageProp;
    using CTranscriptDoc::m_nReduce4AutoCrop;
    using CTranscriptDoc::m_nReduce4Gutter;
    using CTranscriptDoc::m_nReduce4MarginTop;
    using CTranscriptDoc::m_nReduce4PageOrder;
    using CTranscriptDoc::m_ReducedFooter;
    using CTranscriptDoc::m_ReducedHeader;
    using CTranscriptDoc::m_TranslatorSettings;
    using CTranscriptDoc::m_bDefaultTemplate;
    using CTranscriptDoc::m_bNumberQuestions;
    using CTranscriptDoc::m_dwStartingQuestionNum;
    using CTranscriptDoc::m_Headers;
};

// Storing returns 0, while a load that goes through returns 1, so the two directions cannot share
// one success check.
void WriteTemplate(CTranscriptDoc& doc, const std::string& path)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    EXPECT_EQ(doc.ArchiveTemplate(ar), 0);
    // Closing the archive flushes its buffer into the file, so it has to come before the file is
    // closed.
    ar.Close();
    file.Close();
}

// Gives 1 for a template that was read and 0 for one refused by its layout; a damaged file raises
// CArchiveException instead. On that path the destructors clean up in reverse order, the archive
// before the file it points to.
int ReadTemplate(CTranscriptDoc& doc, const std::string& path)
{
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    return doc.ArchiveTemplate(ar);
}

// Only the header of a template: its text, version and layout.
void WriteTemplateHeader(const std::string& path, WORD version, short layout)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    // The WORD and short parameters fix the widths in the file, two bytes each. Nothing follows
    // them, so a reader that went on past the layout would meet the end of the file and throw
    // rather than refuse.
    ar << CString("any text at all") << version << layout;
    ar.Close();
    file.Close();
}

// Names come out in style id order, so comparing two of these lists checks the number and the
// order of the styles as well.
std::vector<std::string> StyleNames(CTranscriptDoc& doc)
{
    std::vector<std::string> names;
    for (short i = 0; i < doc.GetNumParaProps(); ++i)
        names.push_back(doc.GetParaProp(i).GetName().GetString());
    return names;
}

// What a template read changes, in short.
std::string Snapshot(CNewDoc& d)
{
    std::string s;
    for (const std::string& n : StyleNames(d))
        s += n + ",";
    // Only these values are compared, so a change to any other field goes unnoticed by tests that
    // rely on the snapshot. The document needs a page 0 for the last value.
    s += std::to_string(d.GetNumFonts()) + "," + std::to_string(d.GetNumPageProps()) + "," +
         std::to_string(d.GetFooter().GetNumLines()) + "," + std::to_string(d.GetReduce4MarginTop()) + "," +
         std::to_string(d.GetDefaultCPL()) + "," + std::to_string(d.GetPageProp(0).GetLinesPerPage());
    return s;
}

// A document made by DoNewDocument, with its transcript folder in a fresh directory.
struct NewDocTest : ::testing::Test
{
    std::string dir;
    CScriptedUI ui;
    // Declared after ui because it takes its address: members are built in order and destroyed in
    // reverse, so the scope ends while ui still exists.
    CUIScope scope{&ui};
    void SetUp() override
    {
        dir = tesstest::NewDir("transcripts");
        // DoNewDocument(1) looks for the default template in this folder, so the setting has to be
        // stored before a test makes its first document. Each test starts with no template there.
        CTessalyData data(KEY_READ | KEY_WRITE);
        data.SetTranscriptDir(dir.c_str());
    }
    std::string DefaultTemplate() const { return dir + "/Default.dtm"; }
    // A document whose layout differs from a new one in every part a template carries.
    void Customise(CNewDoc& doc)
    {
        // The getter's result is copied, so the changes reach the document only through
        // SetParaProp. Style 3 is "Question" and style 0 "Answer" in a new document.
        CTessParaProp q = doc.GetParaProp(3);
        q.SetLeftMargin(2000);
        CTessFont serif = doc.GetFont(0);
        serif.SetFaceName("Serif");
        q.SetFontID(doc.AddFont(serif));
        doc.SetParaProp(3, q);
        CTessParaProp a = doc.GetParaProp(0);
        a.SetFontID(q.GetFontID());  // two styles, one font
        doc.SetParaProp(0, a);
        CTessParaProp mine;
        mine.SetName("Mine");
        // Goes in as one more style after the 19 built-in ones, so a template read has to change
        // the number of styles too.
        doc.AddParaProp(mine);

        CTessPageProp page = doc.GetPageProp(0);
        page.SetLinesPerPage(30);
        page.SetPageLeftMargin(1000);
        // Page styles are stored by id, not by page, so page 0 is first turned into the id of its
        // style.
        doc.SetPageProp(doc.GetPagePropID(0), page);

        CTessFont bold = doc.GetFont(0);
        bold.SetWeight(700);
        // Two runs in two fonts: "Page " fills slots 0 to 4, so slot 5 is the "o" of the bold
        // "one". DefaultTemplateGivesItsLayout looks at that slot for weight 700.
        CTessString line = MakeLine("Page ");
        line.Append(CTessString("one", doc.AddFont(bold)));
        doc.m_Footer.RemoveAllLines();
        doc.m_Footer.InsertLine(0, line);
        doc.m_ReducedHeader.InsertLine(0, MakeLine("reduced"));
        // Each value differs from the others and the margin from its default of 720, so a field
        // that is skipped or read into its neighbour shows up.
        doc.m_nReduce4MarginTop = 111;
        doc.m_nReduce4Gutter = 222;
        doc.m_nReduce4PageOrder = 3;
        doc.SetReducedFooterCenter(0);
        // Set although a template does not carry it: TemplateReadsBackEveryField expects the
        // reading document to stay at 0.
        doc.m_nReduce4AutoCrop = 1;
        doc.SetUseCharPerLine(1);
        doc.SetDefaultCPL(65, 1);
        doc.m_bNumberQuestions = 1;
        doc.m_dwStartingQuestionNum = 42;
        doc.m_TranslatorSettings.m_strText = "kept";
        doc.m_IndexPageProp.SetPageNumPrefix("ix-");
    }
};

// With an empty transcript folder the request for a default template falls back to the built-in
// layout. That is no error: the call still returns 1, the template flag stays 0 and no message
// appears.
TEST_F(NewDocTest, NewDocumentWithoutTemplate)
{
    CNewDoc doc;
    CHintRecorder view;
    // Added before DoNewDocument so that the hints sent while the document is being built are
    // recorded too.
    doc.AddView(&view);
    ASSERT_EQ(doc.DoNewDocument(1), 1);
    EXPECT_EQ(doc.GetNumPages(), 1);
    EXPECT_EQ(doc.GetPageNumLines(0), 1);
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.GetNumParaProps(), 19);
    EXPECT_EQ(StyleNames(doc)[0], "Answer");
    EXPECT_EQ(StyleNames(doc)[3], "Question");
    EXPECT_EQ(doc.GetNumFonts(), 2);
    EXPECT_EQ(doc.GetFont(1).GetHeight(), -160);
    EXPECT_EQ(doc.GetNumPageProps(), 1);
    EXPECT_EQ(doc.GetPageProp(0).GetTimeStampFontID(), 1);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), 9.0);
    // This agrees with the pitch and the page width: 12240 at 1440 units to the inch is 8.5
    // inches, and 8.5 x 9 characters is 76.5.
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 76.5);
    EXPECT_EQ(doc.IsUsingCharPerInch(), 1);
    EXPECT_EQ(doc.IsUsingCharPerLine(), 0);
    EXPECT_EQ(doc.GetPageWidth(), 12240);
    EXPECT_EQ(doc.IsDefaultTemplate(), 0);
    EXPECT_EQ(doc.GetReduce4MarginTop(), 720);
    EXPECT_EQ(doc.GetReduce4MarginLeft(), 360);
    EXPECT_EQ(doc.GetReduce4AutoCropPage(), 1);
    EXPECT_EQ(doc.GetReducedFooterBottom(), 15552);
    EXPECT_EQ(doc.GetIndexHeaderHeight(), 50);
    EXPECT_EQ(doc.GetIndexPageProp().GetPageNumberXPos(), 10080);
    EXPECT_EQ(doc.GetIndexPageProp().GetNewPageNumber(), -1);
    EXPECT_EQ(doc.GetBirdCageSeparator(), ')');
    EXPECT_EQ(doc.GetStartingNum(), 1u);
    EXPECT_EQ(doc.IsModifiedSinceAutoSave(), 1);
    // Only the first and the last hint are fixed; others may come between them.
    ASSERT_GE(view.hints.size(), 2u);
    EXPECT_EQ(view.hints.front().hint, CTranscriptDoc::HintNewDocumentInitialised);
    EXPECT_EQ(view.hints.back().hint, CTranscriptDoc::HintNewDocument);
    EXPECT_TRUE(ui.Messages().empty());
    // The view is declared after the document and so is destroyed first; without this the document
    // would be left with a pointer to a dead view.
    doc.RemoveView(&view);
}

// The source is built with argument 0, so it starts from the built-in layout, and its template is
// then saved under the name DoNewDocument(1) looks for. The second document must take over styles,
// fonts, page style, footer and pitch from it.
TEST_F(NewDocTest, DefaultTemplateGivesItsLayout)
{
    CNewDoc source;
    ASSERT_EQ(source.DoNewDocument(0), 1);
    Customise(source);
    WriteTemplate(source, DefaultTemplate());

    CNewDoc doc;
    ASSERT_EQ(doc.DoNewDocument(1), 1);
    EXPECT_EQ(doc.IsDefaultTemplate(), 1);
    EXPECT_EQ(StyleNames(doc), StyleNames(source));
    EXPECT_EQ(doc.GetParaProp(3).GetLeftMargin(), 2000);
    // Looked up through the style, not by a fixed font id, because fonts can get other ids when a
    // template is read.
    EXPECT_EQ(doc.GetFont(doc.GetParaProp(3).GetFontID()).GetFaceName(), "Serif");
    EXPECT_EQ(doc.GetParaProp(0).GetFontID(), doc.GetParaProp(3).GetFontID()) << "one font, shared again";
    EXPECT_EQ(doc.GetPageProp(0).GetLinesPerPage(), 30);
    EXPECT_EQ(doc.GetPageProp(0).GetNewPageNumber(), -1);
    EXPECT_EQ(Describe(doc.GetFooter().GetLine(0)), Describe(source.GetFooter().GetLine(0)));
    EXPECT_EQ(doc.GetFont(doc.GetFooter().GetLine(0)[5].GetFontID()).GetWeight(), 700);
    EXPECT_EQ(doc.IsUsingCharPerLine(), 1);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 65.0);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), source.GetDefaultCPI());
    // A new document puts the reduced print, index and numbering settings back to their defaults.
    EXPECT_EQ(doc.GetReduce4MarginTop(), 720);
    // The template does hold other values, 111 for the margin and 42 for the question number. A
    // direct read keeps them, as TemplateReadsBackEveryField shows, so the reset belongs to
    // DoNewDocument and not to the template reader.
    EXPECT_EQ(doc.GetStartingNum(), 1u);
    EXPECT_TRUE(ui.Messages().empty());

    // The framework's new-document step takes the default template too.
    CNewDoc framework;
    ASSERT_TRUE(framework.OnNewDocument());
    EXPECT_EQ(framework.IsDefaultTemplate(), 1);
    EXPECT_EQ(StyleNames(framework), StyleNames(source));

    // DoNewDocument without the template never looks for it and keeps the flag.
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    EXPECT_EQ(doc.IsDefaultTemplate(), 1);
    // A document that never met the template supplies the expected margin, so the check needs no
    // fixed number. Before the second DoNewDocument the margin in doc was 2000.
    CNewDoc plain;
    ASSERT_EQ(plain.DoNewDocument(0), 1);
    EXPECT_EQ(doc.GetParaProp(3).GetLeftMargin(), plain.GetParaProp(3).GetLeftMargin());
}

// Reads the template straight into a finished document, without the resets of DoNewDocument, so
// the reduced print, numbering, translator and index settings can be checked as well.
TEST_F(NewDocTest, TemplateReadsBackEveryField)
{
    CNewDoc source;
    ASSERT_EQ(source.DoNewDocument(0), 1);
    Customise(source);
    const std::string path = dir + "/t.dtm";
    WriteTemplate(source, path);

    CNewDoc doc;
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    // A font of its own first, so the template's fonts are renumbered.
    CTessFont extra = doc.GetFont(0);
    extra.SetItalic(1);
    doc.AddFont(extra);
    // Attached only now, so the hints of DoNewDocument are not counted and the read must account
    // for exactly one.
    CHintRecorder view;
    doc.AddView(&view);
    ASSERT_EQ(ReadTemplate(doc, path), 1);
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintTemplateRead);
    doc.RemoveView(&view);

    EXPECT_EQ(StyleNames(doc), StyleNames(source));
    // Compares the fonts themselves: the same font may have one id in the source and another here,
    // where an extra font was added first.
    for (short i = 0; i < doc.GetNumParaProps(); ++i)
        EXPECT_TRUE(doc.GetFont(doc.GetParaProp(i).GetFontID()) == source.GetFont(source.GetParaProp(i).GetFontID()))
            << i;
    EXPECT_EQ(doc.GetNumPageProps(), 1);
    EXPECT_EQ(doc.GetPageProp(0).GetPageLeftMargin(), 1000);
    EXPECT_EQ(doc.GetReduce4MarginTop(), 111);
    EXPECT_EQ(doc.GetReduce4Gutter(), 222);
    EXPECT_EQ(doc.GetReduce4PageOrder(), 3);
    EXPECT_EQ(doc.GetReduce4AutoCrop(), 0) << "the automatic crop is not stored";
    EXPECT_EQ(Describe(doc.GetReducedHeader().GetLine(0)), "reduced");
    EXPECT_EQ(doc.GetReducedFooterCenter(), 0);
    EXPECT_EQ(doc.IsNumberQuestions(), 1);
    EXPECT_EQ(doc.GetStartingNum(), 42u);
    EXPECT_EQ(doc.GetTranslatorSettings().m_strText, "kept");
    EXPECT_EQ(doc.GetIndexPageProp().GetPageNumPrefix(), "ix-");
    EXPECT_EQ(doc.GetPageWidth(), source.GetPageWidth());
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 65.0);
    EXPECT_EQ(doc.GetNumPages(), 1) << "the text is not touched";
}

// Three ways to fail, each with its own outcome: a newer layout returns 0 with a message, a cut
// file throws, and a damaged default template is caught inside DoNewDocument. In all three the
// snapshot must stay the same.
TEST_F(NewDocTest, RefusedAndDamagedTemplatesChangeNothing)
{
    CNewDoc source;
    ASSERT_EQ(source.DoNewDocument(0), 1);
    Customise(source);
    const std::string good = dir + "/good.dtm";
    WriteTemplate(source, good);
    const std::string bytes = tesstest::ReadFile(good);

    // A newer layout is refused with its message and the template hint.
    const std::string newer = dir + "/newer.dtm";
    // Layout 6 is accepted elsewhere in these tests, and 7 is one above it.
    WriteTemplateHeader(newer, 220, 7);
    CNewDoc doc;
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    const std::string before = Snapshot(doc);
    CHintRecorder view;
    doc.AddView(&view);
    EXPECT_EQ(ReadTemplate(doc, newer), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "You need a newer version of this program to read this template");
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintTemplateRead);
    EXPECT_EQ(Snapshot(doc), before);

    // A file cut anywhere raises the archive error and leaves the document as it was.
    for (size_t cut : {size_t(10), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
    {
        // The last cut drops a single byte, so nearly the whole template reads well before the
        // error. Nothing of what was read by then may be left in the document.
        const std::string path = dir + "/cut.dtm";
        tesstest::WriteFile(path, bytes.substr(0, cut));
        EXPECT_THROW(ReadTemplate(doc, path), CArchiveException) << cut;
        EXPECT_EQ(Snapshot(doc), before) << cut;
    }
    // Still the one hint from the refused layout: a read that throws sends none.
    EXPECT_EQ(view.hints.size(), 1u);
    doc.RemoveView(&view);

    // A damaged default template is reported; the new document stays as built.
    tesstest::WriteFile(DefaultTemplate(), bytes.substr(0, bytes.size() / 2));
    // Drops the message about the newer layout, so the count below covers the default template
    // alone.
    ui.Clear();
    CNewDoc fresh;
    ASSERT_EQ(fresh.DoNewDocument(1), 1);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "There was a problem loading your default template.");
    EXPECT_EQ(fresh.IsDefaultTemplate(), 0);
    // The earlier snapshot came from a document made with argument 0, so equality means the
    // built-in layout is in place with nothing taken from the half file.
    EXPECT_EQ(Snapshot(fresh), before);
}

// A template of an older version, field by field (layout L, version V below 171, so no
// question numbering):
//   header text (archive string), u16 V, i16 L
//   i32 style count; per style a CTessParaProp record, then its CTessFont record
//   the page style (CTessPageProp; below version 122 without its last field, the page-number
//   prefix string), then three CTessFont records
//   i32 page height, i32 page width
//   the footer line group (i32 line count 0)
//   12 x i32 reduced-print values (layout 2 and above)
//   reduced header and footer line groups (i32 0 each), i32 header centre, i32 footer centre
//   i32 use characters per inch (version 121 and above)
//   the translator settings record (version 130 and above)
void WriteGatedTemplate(const std::string& path, WORD version, short layout)
{
    CTessFont serif;
    serif.SetFaceName("Serif");
    // The page style is serialized into memory first because its final byte may have to be cut off
    // before it goes into the file.
    CMemFile pageRecord;
    {
        CArchive ar(&pageRecord, CArchive::store);
        CTessPageProp page;
        page.SetLinesPerPage(28);
        page.Serialize(ar, version);
        // Data() is complete only after the archive has flushed its buffer into the memory file.
        ar.Close();
    }
    std::vector<BYTE> page = pageRecord.Data();
    if (version < 122)
        page.pop_back();  // the empty prefix string: its one length byte

    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << CString("Template of long ago") << version << layout;
    // The plain int makes this a four-byte count; a short or WORD here would shift every field
    // after it.
    ar << 1;
    CTessParaProp style;
    style.SetName("Old Style");
    style.Serialize(ar, version);
    serif.Serialize(ar, version);
    // Raw bytes with no length in front, so the record stands in the file just as Serialize wrote
    // it.
    ar.Write(page.data(), static_cast<UINT>(page.size()));
    for (int i = 0; i < 3; ++i)
        serif.Serialize(ar, version);
    ar << 15840 << 12240;
    ar << 0;
    // Written whatever the layout, so callers must pass 2 or more. The values run from 300 to 311:
    // the first comes back as the top margin, 300, and the twelfth as the page order, 311.
    for (int i = 0; i < 12; ++i)
        ar << 300 + i;
    // In order: no reduced header lines, no reduced footer lines, header centre 1, footer centre
    // 0.
    ar << 0 << 0 << 1 << 0;
    // Version 150 passes this gate and the next one. Version 120 passes neither, so its file ends
    // with the footer centre.
    if (version >= 121)
        ar << 1;
    if (version >= 130)
    {
        CTranslatorSettings settings;
        settings.m_strText = "from the template";
        settings.Serialize(ar, version);
    }
    ar.Close();
    file.Close();
}

TEST_F(NewDocTest, OlderTemplateVersions)
{
    struct Case
    {
        WORD version;
        short layout;
        // The last two fields are the results expected after the read. At version 120 the file has
        // neither value: the pitch flag falls to 0, but the translator text set by Customise
        // stays.
        int useCPI;
        const char* translator;
    } cases[] = {
        {150, 6, 1, "from the template"},
        {150, 3, 1, "from the template"},
        {120, 6, 0, "kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.layout));
        const std::string path = dir + "/old.dtm";
        WriteGatedTemplate(path, c.version, c.layout);
        CNewDoc doc;
        ASSERT_EQ(doc.DoNewDocument(0), 1);
        // Fills the document with values unlike the defaults, so it can be told apart whether a
        // field missing from the file is kept, as the index prefix is, or reset, as the question
        // numbering is.
        Customise(doc);
        // Moves the pitch away from 9, so the 9.0 expected below has to come from the read.
        doc.SetDefaultCPI(12.0, 1);
        ASSERT_EQ(ReadTemplate(doc, path), 1);
        EXPECT_EQ(StyleNames(doc)[0], "Old Style");
        EXPECT_EQ(doc.GetFont(doc.GetParaProp(0).GetFontID()).GetFaceName(), "Serif");
        EXPECT_EQ(doc.GetPageProp(0).GetLinesPerPage(), 28);
        EXPECT_EQ(doc.GetReduce4MarginTop(), 300);
        EXPECT_EQ(doc.GetReduce4PageOrder(), 311);
        // Customise left one footer line; a stored count of zero removes it.
        EXPECT_EQ(doc.GetFooter().GetNumLines(), 0);
        EXPECT_EQ(doc.GetReducedFooterCenter(), 0);
        // No pitch values before version 206: 9 characters per inch, no characters per line.
        EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), 9.0);
        EXPECT_EQ(doc.IsUsingCharPerLine(), 0);
        EXPECT_EQ(doc.IsUsingCharPerInch(), c.useCPI);
        EXPECT_EQ(doc.GetTranslatorSettings().m_strText, c.translator);
        // No index page style before version 151, no numbering before 171.
        EXPECT_EQ(doc.GetIndexPageProp().GetPageNumPrefix(), "ix-");
        // These were 1 and 42 before the read.
        EXPECT_EQ(doc.IsNumberQuestions(), 0);
        EXPECT_EQ(doc.GetStartingNum(), 1u);
        EXPECT_TRUE(ui.Messages().empty());
    }
}

using HostileTemplate = NewDocTest;

TEST_F(HostileTemplate, CountsAreRefusedAndChangeNothing)
{
    CNewDoc doc;
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    const std::string before = std::to_string(doc.GetNumParaProps()) + "," + std::to_string(doc.GetNumFonts());
    const std::string path = dir + "/hostile.dtm";
    // A style count far beyond any table, then a footer line claiming more runs than a line has.
    for (int count : {0x7FFFFFFF, -1, 5000})
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        // WORD(220) and short(6) go out as two bytes each, the three plain ints as four.
        ar << CString("x") << WORD(220) << short(6) << 0 << 1 << count;
        ar.Close();
        file.Close();
        EXPECT_THROW(ReadTemplate(doc, path), CArchiveException) << count;
    }
    // Any four bytes of a good template made huge: each read is whole or changes nothing.
    CNewDoc source;
    ASSERT_EQ(source.DoNewDocument(0), 1);
    source.SetPagePropID(0, 0);
    WriteTemplate(source, path);
    const std::string bytes = tesstest::ReadFile(path);
    CNewDoc probe;
    ASSERT_EQ(probe.DoNewDocument(0), 1);
    CTessPageProp page = probe.GetPageProp(0);
    // Marks the probe with a value of its own, which is part of the snapshot taken below.
    page.SetLinesPerPage(31);
    probe.SetPageProp(0, page);
    const std::string clean = Snapshot(probe);
    // Step 37 is odd, so successive positions fall on every alignment within a four-byte field.
    // The bound keeps all four replaced bytes inside the template.
    for (size_t at = 8; at + 4 < bytes.size(); at += 37)
    {
        std::string b = bytes;
        // The length is passed explicitly, so exactly four bytes are replaced and the size stays
        // the same. Read as a little-endian int they are 0x7FFFFFFF.
        b.replace(at, 4, "\xFF\xFF\xFF\x7F", 4);
        tesstest::WriteFile(path, b);
        try
        {
            ReadTemplate(probe, path);
            probe.SetPageProp(0, page);  // a read that went through: back to the start
            // Damage in a harmless place, such as a text or a margin, can still read as a whole
            // template. The document is then rebuilt and the 31 lines per page put back, so the
            // next round starts from the same snapshot.
            ASSERT_EQ(probe.DoNewDocument(0), 1);
            probe.SetPageProp(0, page);
        }
        catch (CException&)
        {
            // Caught as CException because damaged values may raise other errors than the
            // archive's; whichever it is, the document must be unchanged.
            EXPECT_EQ(Snapshot(probe), clean) << at;
        }
    }
    EXPECT_EQ(std::to_string(doc.GetNumParaProps()) + "," + std::to_string(doc.GetNumFonts()), before);
}

// Applying a template from page 3 splits the document: pages 0 to 2 keep their old look under
// renamed styles, and pages from 3 on take the template's styles under the original names.
TEST_F(NewDocTest, ApplyTemplateFromAPage)
{
    CNewDoc source;
    ASSERT_EQ(source.DoNewDocument(0), 1);
    Customise(source);
    const std::string path = dir + "/apply.dtm";
    WriteTemplate(source, path);

    CNewDoc doc;
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    doc.SetPages({{{"Q.>one", 3}, {"more"}}, {{"A.>two", 0}}, {{"Q.>three", 3}}, {{"Q.>four", 3}}, {{"Q.>five", 3}}});
    // All five pages start with the same page style, so applying the template has to separate
    // them: page 3 gets 30 lines per page while page 0 keeps its own number.
    for (int p = 0; p < 5; ++p)
        doc.SetPagePropID(p, 0);
    // Opens the file anew for each call, since an archive has to start at the template's first
    // byte.
    const auto apply = [&](int page) {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        doc.ApplyTemplate(ar, page);
    };
    apply(3);
    const auto styleOf = [&](int page, int line) {
        CDocPosition pos(page, line, 0);
        return std::string(doc.GetLineParaProp(pos).GetName().GetString());
    };
    EXPECT_EQ(styleOf(0, 0), "Question1");
    EXPECT_EQ(styleOf(0, 1), "Question1") << "the paragraph's other lines go with it";
    EXPECT_EQ(styleOf(2, 0), "Question1");
    EXPECT_EQ(styleOf(1, 0), "Answer1");
    EXPECT_EQ(styleOf(3, 0), "Question");
    EXPECT_EQ(doc.GetLineParaProp(*std::make_unique<CDocPosition>(3, 0, 0)).GetLeftMargin(), 2000);
    EXPECT_EQ(doc.GetPageProp(3).GetLinesPerPage(), 30);
    EXPECT_EQ(doc.GetPageProp(0).GetLinesPerPage(), CTessPageProp().GetLinesPerPage());
    // Slot 3 of "Q.>four" is the "f". The characters carry their own font ids, so these have to
    // follow the style's new font.
    EXPECT_EQ(doc.GetTessChar(CDocPosition(3, 0, 3)).GetFontID(), doc.GetParaProp(3).GetFontID());

    // Pages 0 to 2 now use "Question1". The second run must strip that number before adding the
    // next, giving "Question2" and not "Question11".
    apply(3);
    EXPECT_EQ(styleOf(0, 0), "Question2") << "the base keeps its name, the number goes up";
    EXPECT_EQ(styleOf(3, 0), "Question");

    // Refused layouts.
    const std::string newer = dir + "/newer.dtm", older = dir + "/older.dtm";
    WriteTemplateHeader(newer, 220, 7);
    // Layout 0 lies below what ApplyTemplate accepts and gets a message of its own.
    WriteTemplateHeader(older, 220, 0);
    CHintRecorder view;
    doc.AddView(&view);
    {
        CFile file(newer.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        doc.ApplyTemplate(ar, 0);
    }
    {
        CFile file(older.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        doc.ApplyTemplate(ar, 0);
    }
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].text, "You need a newer version of this program to read this template");
    EXPECT_EQ(ui.Messages()[1].text, "Apply Template does not work with older templates.");
    // Two refusals but a single hint: only one of them notifies the views.
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintTemplateRead);
    doc.RemoveView(&view);
}

TEST_F(NewDocTest, ClearingAnOpenTranscriptKeepsItsStyles)
{
    CNewDoc source;
    ASSERT_EQ(source.DoNewDocument(0), 1);
    Customise(source);
    WriteTemplate(source, DefaultTemplate());

    CNewDoc doc;
    // Made without the template although the file exists, so the flag and the margin of 2000 seen
    // later can only come from ClearOpenedTranscript.
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    CTessParaProp mine;
    mine.SetName("Only Here");
    doc.AddParaProp(mine);
    doc.SetPages({{{"Q.>text", 3}}, {{"A.>more", 0}}});
    doc.AddHeader(CTessStringGroup());
    doc.SetStartingNum(9);
    doc.ClearOpenedTranscript();
    EXPECT_EQ(doc.GetNumPages(), 1);
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.IsDefaultTemplate(), 1);
    EXPECT_EQ(doc.GetParaProp(3).GetLeftMargin(), 2000) << "the default template applies";
    EXPECT_EQ(doc.GetHeaderCount(), 1) << "header records stay";
    // Neither the 9 set above nor the 42 in the template survives; as in DoNewDocument, numbering
    // goes back to its default.
    EXPECT_EQ(doc.GetStartingNum(), 1u);
    EXPECT_EQ(doc.GetReduce4MarginTop(), 720);

    // A damaged default template reaches the caller.
    tesstest::WriteFile(DefaultTemplate(), "\x05short");
    // The file holds a length byte of 5 and the text "short", then ends before the version.
    // DoNewDocument(1) turns such an error into a message; here the caller has to handle it.
    EXPECT_THROW(doc.ClearOpenedTranscript(), CArchiveException);
}

TEST_F(NewDocTest, PageStyleFieldsGoToEveryPageStyle)
{
    CNewDoc doc;
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    // Becomes page style 1, which no page needs to use: the setters below work on the whole table
    // and not on the pages.
    CTessPageProp second;
    second.SetLinesPerPage(40);
    doc.AddPageProp(second);
    // One source with values for every group. Each setter copies only its own fields, so the 12
    // lines per page must not arrive until SetTranscriptLineNums is called.
    CTessPageProp prop;
    prop.SetPageLeftMargin(1234);
    prop.SetTextTop(99);
    prop.SetLinesPerPage(12);
    prop.SetPageNumPrefix("p.");
    prop.SetShowBorder(1);
    doc.SetTranscriptMargins(prop);
    doc.SetTranscriptPageNums(prop);
    doc.SetTranscriptBorder(prop);
    for (int i = 0; i < 2; ++i)
    {
        const CTessPageProp p = doc.GetPagePropFromID(i);
        EXPECT_EQ(p.GetPageLeftMargin(), 1234) << i;
        EXPECT_EQ(p.GetTextTop(), 99) << i;
        EXPECT_EQ(p.GetPageNumPrefix(), "p.") << i;
        EXPECT_EQ(p.GetShowBorder(), 1) << i;
        EXPECT_NE(p.GetLinesPerPage(), 12) << "line numbers are another group";
    }
    doc.SetTranscriptLineNums(prop);
    EXPECT_EQ(doc.GetPagePropFromID(1).GetLinesPerPage(), 12);

    // Footer lines take the font of their style.
    CTessFont bold = doc.GetFont(0);
    bold.SetWeight(700);
    // The text is bold while its style is number 5, so the character's font and the style's font
    // differ until SetFooterDefaultFonts replaces the first with the second.
    CTessString line("Page", doc.AddFont(bold));
    line.SetParaPropID(5);
    CTessStringGroup footer;
    footer.InsertLine(0, line);
    doc.SetFooter(footer);
    doc.SetFooterDefaultFonts();
    EXPECT_EQ(doc.GetFooter().GetLine(0)[2].GetFontID(), doc.GetParaProp(5).GetFontID());
    // Far beyond the 19 styles of a new document, so there is no font to take and the call throws.
    line.SetParaPropID(400);
    footer.InsertLine(1, line);
    doc.SetFooter(footer);
    EXPECT_THROW(doc.SetFooterDefaultFonts(), CInvalidArgException);
}

TEST_F(NewDocTest, HeaderRecordsAndFormatFonts)
{
    CNewDoc doc;
    ASSERT_EQ(doc.DoNewDocument(0), 1);
    doc.SetModifiedFlag(FALSE);
    CTessStringGroup lines;
    lines.InsertLine(0, MakeLine("HEADER"));
    // No header has the id 7. The call returns 0 and adds nothing, which is why the modified flag
    // cleared above stays off.
    EXPECT_EQ(doc.SetHeader(7, lines), 0);
    EXPECT_FALSE(doc.IsModified()) << "nothing changed";
    const int id = doc.AddHeader(CTessStringGroup());
    // Adding a header may itself mark the document, so the flag is cleared again to make the next
    // check speak for SetHeader alone.
    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(doc.SetHeader(id, lines), 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Describe(doc.GetHeader(id).GetLine(0)), "HEADER");

    // Without footer lines or a header in force, both take the text's font.
    CTessFont bold = doc.GetFont(0);
    bold.SetWeight(700);
    const BYTE b = doc.AddFont(bold);
    doc.SetPages({{{"", 2}}});
    // The line starts empty with style 2 and gets its text in bold afterwards, so the expected
    // font id is that of the characters.
    doc.GetLine(CDocPosition(0, 0, 0)).Append(CTessString("Q. why", b));
    doc.SaveTranscriptFormatInfo();
    EXPECT_EQ(doc.GetFormatFontID(5), b);
    EXPECT_EQ(doc.GetFormatFontID(3), b);
    EXPECT_EQ(doc.GetFormatFontID(4), b);
    EXPECT_EQ(doc.GetFormatFontID(1), b);
    EXPECT_EQ(doc.GetFormatFontID(0), 0) << "no line begins with A.";
    // Without pages there is no text to take a font from, and the call throws instead of keeping
    // the earlier ids.
    doc.SetPages({});
    EXPECT_THROW(doc.SaveTranscriptFormatInfo(), CInvalidArgException);
}

}  // namespace
