/*
 * Runs edits by time range on media record files and checks the files byte by byte or record by
 * record. A short text such as "99a 100b" is turned into a file, the editor works on it, and the
 * result is read back into the same notation. Copy and cut leave their records in a buffer file in
 * the editor's folder, and paste takes them from there, so tests look at both files. The other
 * tests make an edit fail, through a busy file, a failing write, a wrong format or stamps out of
 * range, and require the original to be unchanged.
 */
#include "media/TessMediaDlgs.h"
#include "media/TessMediaEditor.h"

#include "afx/ui_service.h"
#include "audio/mmsystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <cstdint>
#include <sstream>
#include <sys/resource.h>

#include "DmFixture.h"
#include "tess_test.h"

namespace {

using namespace dmtest;

// "99a 100b 0c": records by stamp and the letter their audio bytes hold.
std::vector<StoredRecord> Records(const std::string& text)
{
    std::vector<StoredRecord> records;
    std::istringstream in(text);
    std::string word;
    // The last character of a word is the letter and all before it the stamp, so a negative stamp
    // such as "-2000000000a" parses as well.
    while (in >> word)
        records.push_back({std::stoi(word.substr(0, word.size() - 1)), word.back()});
    return records;
}

std::string DmOf(const std::vector<StoredRecord>& records)
{
    // Lays out the file as the readers in the fixture header expect it: four 32-bit numbers, the
    // format, then for each record its stamp, a second number and the audio bytes. A record takes
    // 8 + 6 = 14 bytes. Unlike DmBytes, each record brings its own letter.
    std::string s;
    Put32(s, 1);
    Put32(s, 8);
    Put32(s, sizeof(GSM610WAVEFORMAT));
    Put32(s, kSmallRecord);
    s += BytesOf(Gsm11k());
    for (std::size_t i = 0; i < records.size(); ++i) {
        Put32(s, records[i].time);
        Put32(s, 1000 + static_cast<std::int32_t>(i));
        s += std::string(kSmallRecord, records[i].letter);
    }
    return s;
}

std::string Show(const std::vector<StoredRecord>& records)
{
    // The reverse of Records. An empty list gives an empty string, which is what a copy of an
    // empty range is compared with.
    std::string s;
    for (const StoredRecord& r : records)
        s += (s.empty() ? "" : " ") + std::to_string(r.time) + r.letter;
    return s;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    // The names come sorted, so a test can compare the list with a fixed one.
    std::vector<std::string> names;
    for (const QString& n : QDir(QString::fromStdString(folder)).entryList(QDir::Files))
        names.push_back(n.toStdString());
    return names;
}

class MediaEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = tesstest::NewDir("edit");
        m_path = m_folder + "/take.dm";
    }
    // The qualified name is needed, because inside the class WriteFile means this method.
    void WriteFile(const std::string& records) { tesstest::WriteFile(m_path, DmOf(Records(records))); }
    // Plants a buffer without running a copy first. The name has to be the one the editor itself
    // uses in its folder.
    void WriteBuffer(const std::string& records) { tesstest::WriteFile(m_folder + "/DmBuffer.tmp", DmOf(Records(records))); }
    std::string FileNow() { return Show(StoredRecords(m_path)); }
    std::string BufferNow() { return Show(StoredRecords(m_folder + "/DmBuffer.tmp")); }

    CScriptedUI m_ui;
    // Must stay below m_ui, whose address it holds, so that it is destroyed before it.
    CUIScope m_scope{&m_ui};
    std::string m_folder;
    std::string m_path;
};

struct EditCase {
    const char* name;
    const char* op;        // copy, paste, remove, cut, insert
    const char* file;      // records of the edited file; nullptr: it does not exist
    const char* buffer;    // records of the buffer before the edit (paste)
    LONG a, b;             // from/to, at/end, at/span
    const char* fileAfter;
    const char* bufferAfter;  // nullptr: not checked
};

// The end of a range is exclusive: a copy from 100 to 102 takes stamps 100 and 101 and stores them
// relative to the start, as 0 and 1. An erased record has stamp 0 and keeps it. Paste at 200 adds
// 200 to the buffer's stamps and moves later records on by the buffer's last stamp, here 1, so
// 200c becomes 201c. Remove of 100 to 102 moves later records back by 2, so 102f becomes 100f.
const EditCase kEditCases[] = {
    {"copy from the first record of the second", "copy", "99a 100b 100c 101d 101e 102f", nullptr, 100, 102,
     "99a 100b 100c 101d 101e 102f", "0b 0c 1d 1e"},
    {"copy keeps erased records erased", "copy", "100a 0b 101c 102d", nullptr, 100, 102, "100a 0b 101c 102d", "0a 0b 1c"},
    {"copy of a range no record carries", "copy", "100a 101b 102c 103d", nullptr, 104, 110, "100a 101b 102c 103d", ""},
    {"paste moves the later records on", "paste", "150a 150b 200c 200d 201e", "0A 0B 1C 1D", 200, 300,
     "150a 150b 200A 200B 201C 201D 201c 201d 202e", nullptr},
    {"paste into a new file", "paste", nullptr, "0A 0B 1C", 300, 400, "300A 300B 301C", nullptr},
    {"remove moves the later records back", "remove", "99a 100b 100c 101d 101e 102f 103g", nullptr, 100, 102,
     "99a 100f 101g", nullptr},
    {"remove drops erased records inside the range", "remove", "0a 100b 0c 101d 102e", nullptr, 100, 102, "0a 100e",
     nullptr},
    {"cut copies then removes", "cut", "99a 100b 100c 101d", nullptr, 100, 101, "99a 100d", "0b 0c"},
    {"insert makes a gap", "insert", "100a 100b 101c 102d", nullptr, 101, 5, "100a 100b 106b 106c 107d", nullptr},
    {"insert after the last record", "insert", "100a 101b", nullptr, 105, 3, "100a 101b 104b", nullptr},
};

// Runs each row through the matching editor call. For the insert rows, the gap ends in a mark that
// repeats the audio of the record before it. Its stamp is that of the next record plus the span,
// 101 + 5 = 106, and later records move on by 5. With no later record the last stamp counts
// instead: 101 + 3 = 104, although the insert was asked for at 105.
TEST_F(MediaEditor, EditsByTimeRange)
{
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        // The rows share one folder, so both files of the row before are removed. Otherwise a row
        // with no file or no buffer would find the old one.
        std::remove(m_path.c_str());
        std::remove((m_folder + "/DmBuffer.tmp").c_str());
        if (c.file)
            WriteFile(c.file);
        if (c.buffer)
            WriteBuffer(c.buffer);
        CTessMediaEditor editor(m_folder.c_str());
        CProgressDlg progress;
        const CString path = m_path.c_str();
        const std::string op = c.op;
        int result = 0;
        if (op == "copy")
            result = editor.Copy(path, c.a, c.b, &progress);
        else if (op == "paste")
            result = editor.Paste(path, c.a, c.b, &progress);
        else if (op == "remove")
            result = editor.Remove(path, c.a, c.b, &progress);
        else if (op == "cut")
            result = editor.Cut(path, c.a, c.b, &progress);
        else
            result = editor.InsertSilence(path, CTime32(c.a), CTimeSpan32(c.b)) ? 1 : 0;
        EXPECT_EQ(1, result);
        EXPECT_EQ(c.fileAfter, FileNow());
        if (c.bufferAfter) {
            EXPECT_EQ(c.bufferAfter, BufferNow());
        }
        // Only the file and the buffer: no temporary copy is left behind.
        for (const std::string& name : FilesIn(m_folder))
            EXPECT_TRUE(name == "take.dm" || name == "DmBuffer.tmp") << name;
        // A successful edit shows no message.
        EXPECT_TRUE(m_ui.Messages().empty());
    }
}

TEST_F(MediaEditor, ProgressReportsTheStampsHandled)
{
    WriteFile("99a 100b 100c 101d 101e 102f");
    CTessMediaEditor editor(m_folder.c_str());
    CProgressDlg progress;
    // The copy and the remove below share one window as its first and second stage.
    progress.SetNumStages(2);
    ASSERT_EQ(1, editor.Copy(m_path.c_str(), 100, 102, &progress));
    EXPECT_EQ("Copying audio data", std::string(progress.m_strStage.GetString()));
    EXPECT_EQ(1, progress.m_nStage);
    EXPECT_EQ(0, progress.m_nStageStart);
    // The stage runs from 0 to the end of the range, not from its start.
    EXPECT_EQ(102, progress.m_nStageEnd);
    EXPECT_EQ(101, progress.m_nStagePos);  // the time as read, not the relative one
    ASSERT_EQ(1, editor.Remove(m_path.c_str(), 100, 102, &progress));
    EXPECT_EQ("Removing audio data", std::string(progress.m_strStage.GetString()));
    // The remove counts as a new stage, so the number goes on from the copy's 1.
    EXPECT_EQ(2, progress.m_nStage);
}

TEST_F(MediaEditor, BusyFileIsLeftAsItWas)
{
    WriteFile("99a 100b 101c");
    const std::string before = tesstest::ReadFile(m_path);
    // This handle denies nothing to others, yet the edit must still be refused while the file is
    // open for writing elsewhere.
    HMMIO writer = mmioOpen(m_path.c_str(), nullptr, MMIO_READWRITE | MMIO_DENYNONE);
    ASSERT_NE(nullptr, writer);
    CTessMediaEditor editor(m_folder.c_str());
    EXPECT_EQ(0, editor.Remove(m_path.c_str(), 100, 101, nullptr));
    ASSERT_EQ(1u, m_ui.Messages().size());
    EXPECT_EQ("File is busy.", std::string(m_ui.LastMessage().GetString()));
    // The handle is released before the bytes are compared.
    mmioClose(writer, 0);
    EXPECT_EQ(before, tesstest::ReadFile(m_path));
    // The refused edit left neither a temporary copy nor a buffer beside the file.
    EXPECT_EQ(1u, FilesIn(m_folder).size());
}

TEST_F(MediaEditor, FailedWriteLeavesTheOriginalByteIdentical)
{
    WriteFile("99a 100b 100c 101d 101e 102f 103g");
    WriteBuffer("0A 0B 1C");
    const std::string before = tesstest::ReadFile(m_path);
    // Writes past 60 bytes of any file fail: no new copy can be completed (each holds more).
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The header
    // takes 36 bytes and a record 14: one record fits in 60 bytes, two would need 64.
    small.rlim_cur = 60;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    CTessMediaEditor editor(m_folder.c_str());
    // The results are kept and checked after the limit is lifted. An ASSERT that failed in between
    // would leave the limit in force for the tests that follow, and the test output itself may go
    // to a file.
    const int removed = editor.Remove(m_path.c_str(), 100, 102, nullptr);
    const int pasted = editor.Paste(m_path.c_str(), 100, 200, nullptr);
    const bool inserted = editor.InsertSilence(m_path.c_str(), CTime32(100), CTimeSpan32(2));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(0, removed);
    EXPECT_EQ(0, pasted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(before, tesstest::ReadFile(m_path));
    // One message for each of the three failed edits.
    ASSERT_EQ(3u, m_ui.Messages().size());
    EXPECT_NE(std::string::npos, std::string(m_ui.LastMessage().GetString()).find("It is left as it was."));
    // The half-written copies are gone and the buffer that the paste read is still there.
    EXPECT_EQ((std::vector<std::string>{"DmBuffer.tmp", "take.dm"}), FilesIn(m_folder));
}

TEST_F(MediaEditor, PasteRefusesAnotherFormatAndAMissingBuffer)
{
    WriteFile("150a 200b");
    const std::string before = tesstest::ReadFile(m_path);
    CTessMediaEditor editor(m_folder.c_str());
    EXPECT_EQ(0, editor.IsMediaExist());
    // With no buffer there is nothing to paste, and the edit is refused.
    EXPECT_EQ(0, editor.Paste(m_path.c_str(), 200, 300, nullptr));
    // A buffer of 16-bit PCM cannot go into a GSM file.
    std::string pcm;
    // The same layout as in DmOf, but with the 18 bytes of a plain WAVEFORMATEX. The record size
    // is equal to that of the edited file, so the format is what differs.
    Put32(pcm, 1);
    Put32(pcm, 8);
    Put32(pcm, 18);
    Put32(pcm, kSmallRecord);
    const WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    pcm += BytesOf(wfx);
    Put32(pcm, 0);
    Put32(pcm, 6);
    pcm += std::string(kSmallRecord, 'P');
    tesstest::WriteFile(m_folder + "/DmBuffer.tmp", pcm);
    // The buffer counts as present whatever its format is. Only the paste compares the formats.
    EXPECT_EQ(1, editor.IsMediaExist());
    EXPECT_EQ(0, editor.Paste(m_path.c_str(), 200, 300, nullptr));
    // Compared after both refused pastes, so it covers the two of them.
    EXPECT_EQ(before, tesstest::ReadFile(m_path));
    editor.DeleteMediaBuffers();
    EXPECT_EQ(0, editor.IsMediaExist());
    // Unlike a paste, which can start a new file, inserting silence needs an existing one.
    EXPECT_FALSE(editor.InsertSilence((m_folder + "/missing.dm").c_str(), CTime32(1), CTimeSpan32(1)));
}

// Stamps are read from the file: edits of stamps far apart compute in 64 bits, and a stamp that
// would leave the 32-bit range fails the edit with the damaged-file message, nothing changed.
using HostileMediaEditor = MediaEditor;

TEST_F(HostileMediaEditor, StampsFarApartNeverOverflow)
{
    // The failing rows leave the 32-bit range, which ends at 2147483647. The copy would need a
    // relative stamp of 2000000000 + 2000000000 = 4000000000, and the second paste 2147483600 +
    // 100, which is 53 too many. The remove of the whole range succeeds: its shift of 4000000000
    // fits only in 64 bits, but 2000000000 less that shift is -2000000000, which is in range
    // again.
    const struct {
        const char* name;
        const char* op;
        const char* file;    // nullptr: it does not exist
        const char* buffer;  // paste only
        LONG a, b;
        const char* fileAfter;  // nullptr: the edit fails and the file is as it was
    } cases[] = {
        {"copy across the whole range", "copy", "-2000000000a 2000000000b", nullptr, -2000000000, INT32_MAX, nullptr},
        {"remove of the whole range", "remove", "-2000000000a 0b 2000000000c 2000000001d", nullptr, -2000000000,
         2000000000, "-2000000000c -1999999999d"},
        {"remove of a reversed range", "remove", "2100000000a", nullptr, 2000000000, -2000000000, nullptr},
        {"paste past the last second", "paste", nullptr, "0A 2000000000B", 2000000000, 0, nullptr},
        {"paste moves later stamps past it", "paste", "100a 2147483600b", "0A 100B", 100, 0, nullptr},
        {"insert past the last second", "insert", "100a 2147483000b", nullptr, 101, 1000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(m_path.c_str());
        std::remove((m_folder + "/DmBuffer.tmp").c_str());
        if (c.file)
            WriteFile(c.file);
        if (c.buffer)
            WriteBuffer(c.buffer);
        // The bytes are taken before the edit. A row without a file gets an empty string, which is
        // never compared.
        const std::string before = c.file ? tesstest::ReadFile(m_path) : std::string();
        const std::string bufferBefore = c.buffer ? tesstest::ReadFile(m_folder + "/DmBuffer.tmp") : std::string();
        // The rows share the scripted UI, so old messages are cleared to let the count of 1 below
        // apply to this row alone.
        m_ui.Clear();
        CTessMediaEditor editor(m_folder.c_str());
        const CString path = m_path.c_str();
        const std::string op = c.op;
        int result = 0;
        if (op == "copy")
            result = editor.Copy(path, c.a, c.b, nullptr);
        else if (op == "paste")
            result = editor.Paste(path, c.a, c.b, nullptr);
        else if (op == "remove")
            result = editor.Remove(path, c.a, c.b, nullptr);
        else
            result = editor.InsertSilence(path, CTime32(c.a), CTimeSpan32(c.b)) ? 1 : 0;
        // A null fileAfter marks a row whose edit must fail.
        if (c.fileAfter) {
            EXPECT_EQ(1, result);
            EXPECT_EQ(c.fileAfter, FileNow());
            EXPECT_TRUE(m_ui.Messages().empty());
        } else {
            EXPECT_EQ(0, result);
            ASSERT_EQ(1u, m_ui.Messages().size());
            EXPECT_NE(std::string::npos, std::string(m_ui.LastMessage().GetString()).find("is damaged"));
            // A failed paste into a new file must not leave that file behind, just as an existing
            // file must not vanish.
            EXPECT_EQ(c.file != nullptr, QFile::exists(QString::fromStdString(m_path)));
            if (c.file) {
                EXPECT_EQ(before, tesstest::ReadFile(m_path));
            }
        }
        // The buffer is written only by a copy that succeeded; no temporary copy stays behind.
        if (c.buffer) {
            EXPECT_EQ(bufferBefore, tesstest::ReadFile(m_folder + "/DmBuffer.tmp"));
        }
        for (const std::string& name : FilesIn(m_folder))
            EXPECT_TRUE(name == "take.dm" || (c.buffer && name == "DmBuffer.tmp")) << name;
    }
}

// Silence before the first record: no record was copied, so the mark carries zero bytes.
TEST_F(HostileMediaEditor, SilenceBeforeTheFirstRecordMarksTheGapWithZeroBytes)
{
    WriteFile("100a 101b");
    CTessMediaEditor editor(m_folder.c_str());
    ASSERT_TRUE(editor.InsertSilence(m_path.c_str(), CTime32(50), CTimeSpan32(5)));
    // The zero byte is added as a character, because a string literal would end at it. The mark
    // gets the stamp of the next record plus the span, 100 + 5, and both records move on by 5.
    EXPECT_EQ(std::string("105") + '\0' + " 105a 106b", FileNow());
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST(MediaEditorPaths, UniquePathIsAFreshGuidName)
{
    const CString a = CreateUniquePath("/tmp/work", "tmp");
    const CString b = CreateUniquePath("/tmp/work", "tmp");
    // The folder and the name are joined by a backslash, which takes four in this literal. The
    // third group of the name is in lower case and the others in upper case.
    const QRegularExpression shape(
        "^/tmp/work\\\\[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tmp$");
    EXPECT_TRUE(shape.match(a.GetString()).hasMatch()) << a.GetString();
    EXPECT_NE(a, b);
    CTessMediaEditor editor("/tmp/work");
    // The buffer path has a fixed name, so that a later paste finds what a copy wrote.
    EXPECT_EQ(CString("/tmp/work\\DmBuffer.tmp"), editor.GetMediaBufPath());
}

}  // namespace
