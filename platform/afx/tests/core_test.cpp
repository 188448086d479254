/*
 * Tests the framework's basic parts: strings, collections, run-time classes, files, streams, the
 * user interface service and MulDiv. Most tests are plain calls with literal results. The file
 * tests work in new directories, compare whole listings to catch stray temporary files, and fork
 * child processes so that a save can be killed halfway or a process id kept alive. Those tests
 * need a POSIX system, and their steps build on each other, so the order inside them matters.
 */
#include "afx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "tess_test.h"

namespace {

TEST(CString, SubstringsClampLikeTheFramework) {
    const CString s("steno");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "steno");
    EXPECT_EQ(s.Right(3), "eno");
    EXPECT_EQ(s.Right(99), "steno");
    EXPECT_EQ(s.Mid(2), "eno");
    // A negative start becomes 0 and the count is kept, so the result is two characters from the
    // front.
    EXPECT_EQ(s.Mid(-3, 2), "st");
    EXPECT_EQ(s.Mid(4, 10), "o");
    EXPECT_EQ(s.Mid(9), "");
}

TEST(CString, SearchEditAndCase) {
    CString s("Hello, World");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find('o', 99), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.FindOneOf(",W"), 5);
    // Edits return different things: Replace and Remove give the number of matches, Insert and
    // Delete the new length. The text shrinks and grows from here on, so each result depends on
    // the edits before it.
    EXPECT_EQ(s.Replace("o", "00"), 2);
    EXPECT_EQ(s, "Hell00, W00rld");
    EXPECT_EQ(s.Remove('0'), 4);
    // A position past the end is moved to the end: ten characters remain after Remove, and the
    // mark makes eleven.
    EXPECT_EQ(s.Insert(99, '!'), 11);
    EXPECT_EQ(s, "Hell, Wrld!");
    EXPECT_EQ(s.Delete(4, 2), 9);
    EXPECT_EQ(s, "HellWrld!");
    // Only ASCII letters change case; Windows-1252 letters stay as they are.
    CString t("caf\xE9 Stra\xDF" "e");
    t.MakeUpper();
    // The literal is split because a hex escape takes in all hex digits that follow, so E would be
    // read as part of it.
    EXPECT_EQ(t, "CAF\xE9 STRA\xDF" "E");
    EXPECT_EQ(CString("abc").CompareNoCase("ABD"), -1);
    EXPECT_EQ(CString("b").Compare("a"), 1);
    // As a signed char, E9 would be -23 and sort before the letter a.
    EXPECT_TRUE(CString("\xE9") > "a");  // compares bytes unsigned
    CString trim("  \t x y \r\n");
    EXPECT_EQ(trim.Trim(), "x y");
    CString fmt;
    fmt.Format("%s-%03d", "K", 7);
    EXPECT_EQ(fmt, "K-007");
    // The text has five characters, so index 5 is one past the last.
    EXPECT_THROW(fmt.GetAt(5), CInvalidArgException);
    char* buf = fmt.GetBuffer(10);
    std::strcpy(buf, "ab");
    // Writing through the raw pointer doesn't update the string's length; ReleaseBuffer sets it
    // from the terminator.
    fmt.ReleaseBuffer();
    EXPECT_EQ(fmt, "ab");
    // Tokenize keeps its place in pos, so one variable must serve the whole run. The delimiters
    // form a set and runs of them are skipped, so the double comma gives no empty token. An empty
    // result with pos at -1 marks the end.
    int pos = 0;
    const CString list("a, b,,c");
    EXPECT_EQ(list.Tokenize(", ", pos), "a");
    EXPECT_EQ(list.Tokenize(", ", pos), "b");
    EXPECT_EQ(list.Tokenize(", ", pos), "c");
    EXPECT_EQ(list.Tokenize(", ", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(Collections, ArrayIndexOutOfRangeThrowsAndInsertPastEndGrows) {
    CDWordArray a;
    EXPECT_THROW(a.GetAt(0), CInvalidArgException);
    // Inserting at 3 in an empty array fills places 0 to 2 with zeros, giving four elements.
    a.InsertAt(3, 9u);
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[3], 9u);
    // Three elements from index 2 would reach index 4, but the last index is 3. The later sizes
    // show that the failed call removed nothing.
    EXPECT_THROW(a.RemoveAt(2, 3), CInvalidArgException);
    EXPECT_THROW(a.SetAt(-1, 1u), CInvalidArgException);
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetSize(), 2);
    CStringArray s;
    s.Add("x");
    s.InsertAt(0, s[0]);  // an element of the array itself
    EXPECT_EQ(s[0], "x");
    EXPECT_EQ(s[1], "x");

    CStringList l;
    l.AddTail("b");
    l.AddHead("a");
    l.AddTail("c");
    POSITION p = l.Find("b");
    l.RemoveAt(p);
    CString joined;
    // GetNext returns the current element and moves q on, to null after the tail, so the loop has
    // no step of its own.
    for (POSITION q = l.GetHeadPosition(); q;) joined += l.GetNext(q);
    EXPECT_EQ(joined, "ac");

    CMapStringToString m;
    m.SetAt("k", "v");
    CString v;
    EXPECT_TRUE(m.Lookup("k", v));
    EXPECT_EQ(v, "v");
    // Keys are case-sensitive.
    EXPECT_FALSE(m.Lookup("K", v));
}

class CShape : public CObject {
    DECLARE_DYNCREATE(CShape)
};
// Derives from CShape so the test can check that IsKindOf follows the chain upwards but not
// downwards.
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNCREATE(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(CObject, RunTimeClassAndDynamicCreation) {
    // The object is created from its class name alone, and the caller owns it.
    std::unique_ptr<CObject> o(CRuntimeClass::CreateObject("CCircle"));
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_FALSE(CShape().IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    try {
        AfxThrowInvalidArgException();
    } catch (const CException& e) {
        EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
    }
}

TEST(Files, AtomicWriteReplacesOnlyOnCommit) {
    const std::string dir = tesstest::NewDir("atomic");
    const std::string path = dir + "/dict.dct";
    tesstest::WriteFile(path, "old");
    {
        // Left without a commit, so the destructor has to drop the new text and keep the old file.
        CAtomicFile f;
        ASSERT_TRUE(f.Open(path.c_str()));
        f.Write("new but abandoned", 17);
    }  // no commit
    EXPECT_EQ(tesstest::ReadFile(path), "old");
    // The same file spelled with a backslash; the read below through the slash path shows that
    // both name one file.
    EXPECT_TRUE(AfxWriteFileAtomic((dir + "\\dict.dct").c_str(), "new", 3));
    EXPECT_EQ(tesstest::ReadFile(path), "new");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
    CString err;
    // The parent directory doesn't exist, so no temporary file can be made beside the target. The
    // error text has to contain the path.
    EXPECT_FALSE(AfxWriteFileAtomic((dir + "/missing/x").c_str(), "a", 1, &err));
    EXPECT_NE(err.Find("missing"), -1);
    CFileException fe;
    CFile f;
    EXPECT_FALSE(f.Open((dir + "/nope").c_str(), CFile::modeRead, &fe));
    EXPECT_EQ(fe.m_cause, CFileException::fileNotFound);
}

namespace {

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A save killed before its commit leaves its temporary file; the next save of the same file
// removes it, and leaves alone what a running save or the user put there, and other files'.
TEST(Files, AtomicSaveRemovesTemporariesOfKilledSaves) {
    const std::string dir = tesstest::NewDir("killed");
    const std::string path = dir + "/case.trn";
    tesstest::WriteFile(path, "old");
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child kills itself while the file is open. SIGKILL runs no destructors, so the
            // temporary file stays behind as it would after a crash.
            CAtomicFile f;
            if (f.Open(path.c_str())) f.Write("half of a new file", 18);
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Makes sure the child died by the signal and did not reach the exit call after it.
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Each save removed what the one killed before it left; the last one's file is still there.
    const std::vector<std::string> left = Names(dir);
    // Three kills leave just one temporary file beside the original, because each open cleared the
    // one before. The original sorts first, being a prefix of the other name.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].rfind("case.trn.tmp-", 0), 0u) << left[1];

    const pid_t running = ::fork();  // a save still at work in another process
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    // Built like a real temporary name: the target, the process id, then eight hex digits. As that
    // process is still alive, the file must count as in use.
    const std::string live = "case.trn.tmp-" + std::to_string(running) + "-0badf00d";
    // Three files the save must leave alone: one of a live process, one without a process id in
    // its name, and one that belongs to another target.
    for (const std::string& keep : {live, std::string("case.trn.tmp-notes"), std::string("other.trn.tmp-1-00000000")})
        tesstest::WriteFile(dir + "/" + keep, "x");

    EXPECT_TRUE(AfxWriteFileAtomic(path.c_str(), "new", 3));
    EXPECT_EQ(tesstest::ReadFile(path), "new");
    std::vector<std::string> expected = {"case.trn", live, "case.trn.tmp-notes", "other.trn.tmp-1-00000000"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    // The child has been killed and also waited for. Without the wait it would remain a zombie
    // whose process id still exists, and its file could still look in use.
    AfxRemoveStaleTemporaries(path.c_str());  // as an open does
    expected.erase(std::find(expected.begin(), expected.end(), live));
    EXPECT_EQ(Names(dir), expected);
}

// Saving through a symbolic link (relative, absolute, a chain of two, one to a file not made yet)
// replaces the file the link names; the link stays a link.
TEST(Files, AtomicSaveThroughLinksReplacesTheFileTheyName) {
    namespace fs = std::filesystem;
    const std::string dir = tesstest::NewDir("links");
    fs::create_directories(dir + "/real");
    fs::create_directories(dir + "/desk");
    tesstest::WriteFile(dir + "/real/case.trn", "old");
    // A relative link is resolved from the directory that holds it, so this one leads from desk to
    // real.
    fs::create_symlink("../real/case.trn", dir + "/desk/relative.trn");
    fs::create_symlink(dir + "/real/case.trn", dir + "/desk/absolute.trn");
    fs::create_symlink("relative.trn", dir + "/desk/chain.trn");
    // The target doesn't exist yet; the save through this link has to create it in real, not in
    // desk.
    fs::create_symlink("../real/later.trn", dir + "/desk/dangling.trn");
    struct Case {
        const char* link;
        const char* real;
    };
    for (const Case& c : {Case{"relative.trn", "case.trn"}, Case{"absolute.trn", "case.trn"},
                          Case{"chain.trn", "case.trn"}, Case{"dangling.trn", "later.trn"}}) {
        const std::string link = dir + "/desk/" + c.link;
        const std::string text = std::string("saved through ") + c.link;
        EXPECT_TRUE(AfxWriteFileAtomic(link.c_str(), text.data(), text.size())) << c.link;
        // Renaming the new file onto the link's own path would have replaced the link with a plain
        // file.
        EXPECT_TRUE(fs::is_symlink(link)) << c.link;
        EXPECT_EQ(tesstest::ReadFile(dir + "/real/" + c.real), text) << c.link;
        EXPECT_EQ(tesstest::ReadFile(link), text) << c.link;
    }
    EXPECT_EQ(Names(dir + "/real"), (std::vector<std::string>{"case.trn", "later.trn"}));
    // Only the four links remain, so no temporary file was left beside them either.
    EXPECT_EQ(Names(dir + "/desk").size(), 4u);
}

TEST(Streams, MemoryStreamReportsByteCounts) {
    // Reference counted, so it is let go with Release at the end and not with delete.
    CMemStream* s = new CMemStream();
    ULONG n = 0;
    EXPECT_EQ(s->Write("abcd", 4, &n), S_OK);
    EXPECT_EQ(n, 4u);
    LARGE_INTEGER zero{};
    // Writing moved the position to the end, so it has to go back before the read.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    char buf[8];
    // Asking for eight bytes with four left still succeeds; only the count shows the short read.
    // AfxStreamReadExact treats a shortfall as failure instead.
    EXPECT_EQ(s->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(n, 4u);
    EXPECT_FALSE(AfxStreamReadExact(s, buf, 1));
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(AfxStreamBytesLeft(s), 4u);
    s->Release();
}

TEST(UserInterface, ScriptedServiceAnswersAndRecords) {
    CScriptedUI ui;
    CUIScope scope(&ui);
    ui.QueueAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox("Replace it?", MB_YESNO), IDNO);
    // The single queued answer is used up, so this box gets its default, the second button of Yes
    // and No.
    EXPECT_EQ(AfxMessageBox("Delete?", MB_YESNO | MB_DEFBUTTON2), IDNO);  // default button
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].text, "Replace it?");
    CFileDialogResult r;
    EXPECT_FALSE(AfxGetUI()->FileDialog(CFileDialogRequest{}, r));
}

}  // namespace

TEST(MulDiv, RoundsHalfAwayFromZeroAndFlagsFailures)
{
    // 52 * 144 / 10 is 748.8 and gives 749; 5 / 2 gives 3 and -5 / 2 gives -3. A zero divisor or a
    // result beyond 32 bits returns -1, which looks the same as a true result of -1. In the last
    // case the product overflows 32 bits but the quotient fits, so the product must be formed in a
    // wider type.
    const struct { int n, num, den, out; } cases[] = {
        {52, 144, 10, 749}, {502, 144, 10, 7229}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, 2, -3},
        {-240, 96, 1440, -16}, {1, 1, 0, -1}, {0x7FFFFFFF, 2, 1, -1}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.out) << c.n << " " << c.num << " " << c.den;
}
