// Paths of the files beside a transcript, with "\" and "/" as separators, and stored paths that
// name real files on disk.
#include "DocFixture.h"

#include "afx/file.h"
#include "settings/TessalyData.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace
{

// Checks the names a document works out for its companion files, mostly against tables whose rows
// each get a fresh document. A path or title is set, the getters are compared with the expected
// text, and the existence tests must agree with what is on disk. The tests with real files work in
// directories from tesstest::NewDir, while the dictionary test changes a setting outside the
// document and puts it back. The class itself only opens inherited members, so that tests can
// write stored paths and the format level directly.
class CPathDoc : public CFixtureDoc
{
public:
    using CTranscriptDoc::m_nBuild;
    using CTranscriptDoc::m_strAudioPath;
    using CTranscriptDoc::m_strMediaPathName;
    using CTranscriptDoc::m_strVideoPath;
};

// The lesson document's audio is a WAV file.
class CWavDoc : public CPathDoc
{
public:
    // This override is the only difference from CPathDoc, so every result that changes between the
    // two classes follows from the extension returned here.
    CString GetMediaExtension() override { return ".wav"; }
};

std::string S(const CString& s)
{
    // The std::string copies the characters, so the result stays valid after a temporary CString
    // passed in is gone.
    return s.GetString();
}

// The text with every "\" written as sep.
std::string Sep(std::string text, char sep)
{
    for (char& c : text)
        if (c == '\\')
            c = sep;
    return text;
}

TEST(DocumentPaths, DerivedFromThePathName)
{
    struct Case
    {
        const char* path;
        const char* media;   // also the base for every other derived path ("" when there is none)
        const char* folder;
        const char* shortName;
        const char* shortNoExt;
    };
    // The base is the path cut at its last dot, wherever that dot stands: "smith.v2.trn" keeps
    // ".v2", and "C:\my.jobs\smith" is cut inside the folder name to "C:\my". A path without a dot
    // has no base at all. The short name is what follows the last separator, so a bare "smith.trn"
    // yields an empty folder and an empty short name although its base is "smith".
    const Case cases[] = {
        {"C:\\jobs\\smith.trn", "C:\\jobs\\smith", "C:\\jobs", "smith.trn", "smith"},
        {"", "", "", "", ""},
        {"C:\\jobs\\smith", "", "C:\\jobs", "smith", ""},
        {"C:\\my.jobs\\smith", "C:\\my", "C:\\my.jobs", "smith", ""},
        {"C:\\jobs\\smith.v2.trn", "C:\\jobs\\smith.v2", "C:\\jobs", "smith.v2.trn", "smith.v2"},
        {"smith.trn", "smith", "", "", ""},
    };
    for (char sep : {'\\', '/'})
        for (const Case& c : cases)
        {
            const std::string path = Sep(c.path, sep);
            SCOPED_TRACE(path);
            const std::string base = Sep(c.media, sep);
            // Without a base the getters must return an empty string, not a bare extension such as
            // ".dm".
            auto derived = [&](const char* ext) { return base.empty() ? std::string() : base + ext; };
            CPathDoc doc;
            doc.SetPathName(path.c_str(), FALSE);
            EXPECT_EQ(derived(".dm"), S(doc.GetMediaPathName()));
            EXPECT_EQ(derived(".dm"), S(doc.GetMediaPathName(CDocPosition(3, 1, 0))));
            EXPECT_EQ(derived(".wav"), S(doc.GetMediaPathNameOther()));
            EXPECT_EQ(derived(".wma"), S(doc.GetAudioPath()));
            EXPECT_EQ(derived(".wmv"), S(doc.GetVideoPath()));
            EXPECT_EQ(derived(".stn"), S(doc.GetStenoPathName()));
            EXPECT_EQ(derived(".pdf"), S(doc.GetExhibitsDefaultPathName()));
            EXPECT_EQ(Sep(c.folder, sep), S(doc.GetPathNameFolder()));
            EXPECT_EQ(c.shortName, S(doc.GetPathNameShort()));
            EXPECT_EQ(c.shortNoExt, S(doc.GetPathNameShortNoExt()));
            // Deriving a name doesn't need the file to exist; these tests do look on disk, and an
            // empty path must count as missing too.
            EXPECT_EQ(0, doc.IsDmExist());
            EXPECT_EQ(0, doc.IsAudioExist());
            EXPECT_EQ(0, doc.IsVideoExist());
            EXPECT_EQ(0, doc.IsMediaAvailable(CDocPosition(0, 0, 0)));

            CWavDoc lesson;
            lesson.SetPathName(path.c_str(), FALSE);
            EXPECT_EQ(derived(".wav"), S(lesson.GetMediaPathName()));
            // The "other" name is the counterpart of the document's own extension: a ".dm"
            // document answers ".wav" and a ".wav" document answers ".dm".
            EXPECT_EQ(derived(".dm"), S(lesson.GetMediaPathNameOther()));
            // The path overload always names the media record file.
            EXPECT_EQ(derived(".dm"), S(lesson.GetMediaPathName(CString(path.c_str()))));
        }
}

TEST(DocumentPaths, MediaExtensionTests)
{
    // No path is set, so the answers depend on the document's extension alone and not on a file
    // name.
    CPathDoc doc;
    CWavDoc lesson;
    EXPECT_EQ(1, doc.IsMediaExtensionDm());
    EXPECT_EQ(0, doc.IsMediaExtensionWav());
    EXPECT_EQ(0, lesson.IsMediaExtensionDm());
    EXPECT_EQ(1, lesson.IsMediaExtensionWav());
}

TEST(DocumentPaths, StoredPathsWinWhileTheirFileExists)
{
    struct Member
    {
        const char* ext;
        // Returns a reference so that the test can assign the member. The lambdas spell out
        // CString& because a deduced return type would give a copy, and the assignment would then
        // be lost.
        std::function<CString&(CPathDoc&)> stored;
        std::function<CString(CPathDoc&)> get;
        std::function<int(CPathDoc&)> exists;
    };
    const Member members[] = {
        {".dm", [](CPathDoc& d) -> CString& { return d.m_strMediaPathName; },
         [](CPathDoc& d) { return d.GetMediaPathName(); }, [](CPathDoc& d) { return d.IsDmExist(); }},
        {".wma", [](CPathDoc& d) -> CString& { return d.m_strAudioPath; }, [](CPathDoc& d) { return d.GetAudioPath(); },
         [](CPathDoc& d) { return d.IsAudioExist(); }},
        {".wmv", [](CPathDoc& d) -> CString& { return d.m_strVideoPath; }, [](CPathDoc& d) { return d.GetVideoPath(); },
         [](CPathDoc& d) { return d.IsVideoExist(); }},
    };
    for (const Member& m : members)
    {
        SCOPED_TRACE(m.ext);
        // Stored and derived files differ in both folder and name ("day1" against "smith"), so the
        // returned path shows which of the two was chosen.
        const std::string dir = tesstest::NewDir("paths");
        const std::string audio = tesstest::NewDir("audio");
        CPathDoc doc;
        doc.SetPathName((dir + "/smith.trn").c_str(), FALSE);
        const std::string stored = audio + "/day1" + m.ext;
        const std::string derived = dir + "/smith" + m.ext;
        m.stored(doc) = stored.c_str();

        EXPECT_EQ(derived, S(m.get(doc)));  // the stored file is missing
        EXPECT_EQ(0, m.exists(doc));
        tesstest::WriteFile(stored, "x");
        EXPECT_EQ(stored, S(m.get(doc)));
        EXPECT_EQ(1, m.exists(doc));
        // Removing the file brings the derived name back with no other call on the document, so
        // the choice is made anew on each call and must not be cached.
        std::remove(stored.c_str());
        EXPECT_EQ(derived, S(m.get(doc)));
        tesstest::WriteFile(derived, "x");
        EXPECT_EQ(1, m.exists(doc));
    }
}

TEST(DocumentPaths, WildcardsCountAsExistingWhenAnyFileMatches)
{
    const std::string dir = tesstest::NewDir("wild");
    tesstest::WriteFile(dir + "/smith.dm", "x");
    CPathDoc doc;
    // The derived name keeps the wildcard: "sm?th.dm" matches the "smith.dm" written above.
    doc.SetPathName((dir + "/sm?th.trn").c_str(), FALSE);
    EXPECT_EQ(1, doc.IsDmExist());
    // A stored pattern that matches a file wins like a stored path does, and it comes back
    // unexpanded.
    doc.m_strMediaPathName = (dir + "/*.dm").c_str();
    EXPECT_EQ(dir + "/*.dm", S(doc.GetMediaPathName()));
    // Neither candidate matches now: the derived "jon?s.dm" finds nothing and the directory holds
    // no ".wav" file.
    doc.SetPathName((dir + "/jon?s.trn").c_str(), FALSE);
    doc.m_strMediaPathName = (dir + "/*.wav").c_str();
    EXPECT_EQ(0, doc.IsDmExist());
}

TEST(DocumentPaths, JobDictionaryFromTheTitle)
{
    CTessalyData data(KEY_READ | KEY_WRITE);
    // The dictionary folder is a setting that outlives each document, so it is kept here and
    // restored at the end. EXPECT_EQ lets the test run on after a mismatch, so the restore is
    // still reached.
    const CString saved = data.GetDictionaryDir();
    struct Case
    {
        const char* folder;
        const char* title;
        const char* expected;
    };
    // The title's last extension is replaced by ".dct", so "smith.v2.trn" gives "smith.v2.dct".
    // The joining separator follows the style of the folder, and a title without an extension
    // gives no dictionary path, even with a folder set.
    const Case cases[] = {
        {"D:\\dict", "smith.trn", "D:\\dict\\smith.dct"},
        {"/srv/dict", "smith.trn", "/srv/dict/smith.dct"},
        {"/srv/dict", "smith.v2.trn", "/srv/dict/smith.v2.dct"},
        {"/srv/dict", "smith", ""},
        {"/srv/dict", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + " " + c.title);
        data.SetDictionaryDir(c.folder);
        CPathDoc doc;
        doc.SetPathName("/elsewhere/other.trn", FALSE);  // the path name plays no part
        doc.SetTitle(c.title);
        EXPECT_EQ(c.expected, S(doc.GetDictPathName()));
    }
    data.SetDictionaryDir(saved);
}

TEST(DocumentPaths, FormatLevel)
{
    struct Case
    {
        short level;
        int recordedAvailable;
        unsigned int build;
    };
    // Level 219 is the first with recorded media information. Level -1 reads back from GetBuild as
    // 0xFFFFFFFF but still counts as below 219, so the check must not use that large unsigned
    // value.
    const Case cases[] = {{150, 0, 150u}, {218, 0, 218u}, {219, 1, 219u}, {220, 1, 220u}, {-1, 0, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        CPathDoc doc;
        doc.m_nBuild = c.level;
        EXPECT_EQ(c.recordedAvailable, doc.GetMediaRecordedAvailable());
        EXPECT_EQ(c.build, doc.GetBuild());
    }
}

}  // namespace
