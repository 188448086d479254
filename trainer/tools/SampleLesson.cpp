/*
 * Builds a lesson document from plain paragraphs and can speak the same paragraphs into one WAV
 * file. Writing and speaking both split their text with Words, so entry n of the options' start
 * and length vectors belongs to the nth word written. To make the strokes follow the audio,
 * SpeakSampleLesson has to run first: it fills those vectors, and WriteSampleLesson then reads
 * them from the same options. Speech is made a word at a time through a temporary WAV, which is
 * read back, trimmed of silence and appended to one growing sample buffer.
 */
#include "SampleLesson.h"

#include "StenoShape.h"
#include "TranscriptView.h"
#include "layout/PageFit.h"
#include "steno/Steno.h"
#include "storage/CorvanaDoc.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// WriteSampleLesson keeps its document as a local variable, so the framework must not delete it on
// closing; turning auto-delete off leaves its lifetime to the scope.
class CSampleDoc : public CCorvanaDoc
{
public:
    CSampleDoc() { m_bAutoDelete = FALSE; }
};

// Splits at the space character alone: "Hi,  you" gives "Hi," and "you". Runs of spaces make no
// empty words, and punctuation stays on its word.
std::vector<CString> Words(const CString& text)
{
    std::vector<CString> out;
    CString word;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == ' ') {
            if (!word.IsEmpty())
                out.push_back(word);
            word.Empty();
        } else {
            word += text[i];
        }
    }
    if (!word.IsEmpty())
        out.push_back(word);
    return out;
}

// The letters of a word, without its punctuation, for its outline.
CString Letters(const CString& word)
{
    // Digits are dropped along with punctuation: "don't," gives "don't", while "12" gives an empty
    // string, which the caller must handle.
    CString out;
    for (int i = 0; i < word.GetLength(); ++i) {
        const char c = word[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'')
            out += c;
    }
    return out;
}

}  // namespace

BOOL WriteSampleLesson(const CString& strPath, const std::vector<CString>& paragraphs,
                       const SampleLessonOptions& options)
{
    CSampleDoc doc;
    if (!doc.DoNewDocument(0))
        return FALSE;
    LONG time = options.nStartTime;
    UINT elapsedMs = 0;
    bool first = true;
    std::size_t wordIndex = 0;
    // Both vectors must match the word count exactly, since they are indexed by wordIndex without
    // a further check. Otherwise the strokes fall back to fixed spacing.
    const bool timed = !options.wordStartMs.empty() &&
                       options.wordStartMs.size() == SampleLessonWords(paragraphs).size() &&
                       options.wordLengthMs.size() == options.wordStartMs.size();
    for (const CString& paragraph : paragraphs) {
        if (!first)
            doc.AppendNewParagraph(static_cast<short>(2), 0);
        first = false;
        for (const CString& word : Words(paragraph)) {
            const CString letters = Letters(word);
            // A word without letters, such as a number, still needs an outline, so "A" stands in
            // for it.
            CSteno steno(StenoShapeOf(letters.IsEmpty() ? CString("A") : letters), 0);
            const int strokes = steno.GetStrokeCount();
            for (int i = 0; i < strokes; ++i) {
                CStroke stroke = steno[i];
                // A word starting at 1200 ms and lasting 300 ms with three strokes puts them at
                // 1200, 1300 and 1400. With fixed spacing the step is added first, so the first
                // stroke falls at 600 ms, not 0.
                if (timed)
                    elapsedMs = options.wordStartMs[wordIndex] +
                                options.wordLengthMs[wordIndex] * static_cast<UINT>(i) / static_cast<UINT>(strokes);
                else
                    elapsedMs += options.nStrokeMilliseconds;
                // Time stamps hold whole seconds: strokes at 1200 and 1800 ms both get the start
                // time plus 1. The elapsed value keeps the milliseconds.
                time = options.nStartTime + static_cast<LONG>(elapsedMs / 1000);
                stroke.SetTimeStamp(CTime32(time));
                stroke.SetElapsed(elapsedMs);
                // The order of these two calls matters. The raw count before the raw stroke is
                // added is the index that stroke will get, and the steno count less one is the
                // steno stroke just added. Swapped, both numbers would be off by one.
                doc.AppendStroke(stroke, doc.GetNumRawStrokes());
                doc.AppendRawStroke(stroke, doc.GetNumStrokes() - 1);
            }
            // The source link goes in before the word's text and the steno info after it, so the
            // text lies between the two.
            doc.AppendTranSourceLink(steno.GetStrokeCount());
            CString text = word + " ";
            doc.AppendText(text, 0);
            doc.AppendStenoInfo(steno, CTranFlags(0));
            // Runs on across paragraphs, as the timing vectors do.
            ++wordIndex;
        }
    }
    // A lesson is written as a transcript is: its paragraphs in lines of the page's width, the
    // lines in pages of its page style.
    if (options.bLinesAtPageWidth) {
        // Lines are broken before the pages are fitted, because the breaking decides how many
        // lines there are to share out.
        CTranscriptView measure;
        measure.BreakLinesAtPrintedRows(&doc);
    }
    TessFitPagesToStyles(&doc);
    return doc.SaveCorvanaStorage(strPath, 220, 220) ? TRUE : FALSE;
}

std::vector<CString> SampleLessonWords(const std::vector<CString>& paragraphs)
{
    std::vector<CString> all;
    for (const CString& p : paragraphs)
        for (const CString& w : Words(p))
            all.push_back(w);
    return all;
}

namespace {

// A rate of 0 means no audio yet; SpeakSampleLesson relies on it to accept the first word's rate.
struct Pcm
{
    unsigned rate = 0;
    std::vector<short> samples;
};

std::uint32_t Le32(const unsigned char* p)
{
    // The top byte is widened to unsigned before its shift, since a byte of 0x80 or more would run
    // into the sign bit of an int. Bytes 44 AC 00 00 give 44100.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// A 16-bit mono PCM WAV file as espeak-ng writes it.
bool ReadMonoWav(const std::string& path, Pcm& pcm)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = Le32(&bytes[at + 4]);
        const std::size_t body = at + 8;
        // A chunk may declare more bytes than the file holds; the reading stops at the real end.
        const std::size_t have = std::min<std::size_t>(size, bytes.size() - body);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && have >= 16) {
            const unsigned channels = bytes[body + 2] | (bytes[body + 3] << 8);
            const unsigned bits = bytes[body + 14] | (bytes[body + 15] << 8);
            pcm.rate = Le32(&bytes[body + 4]);
            format = channels == 1 && bits == 16 && pcm.rate > 0;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && format) {
            // An odd last byte is dropped: 5 bytes give 2 samples.
            pcm.samples.resize(have / 2);
            for (std::size_t i = 0; i < pcm.samples.size(); ++i)
                pcm.samples[i] = static_cast<short>(bytes[body + 2 * i] | (bytes[body + 2 * i + 1] << 8));
            return true;
        }
        // RIFF chunks are padded to an even length, so a 5-byte body moves the position on by 8 +
        // 5 + 1 bytes.
        at = body + size + (size & 1);
    }
    return false;
}

bool WriteMonoWav(const std::string& path, const Pcm& pcm)
{
    // Written beside the target and renamed at the end, so a failed write leaves an earlier file
    // at the path as it was.
    const std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr)
        return false;
    auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    };
    const std::uint32_t data = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size counts what follows its own field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data header, then the samples.
    le(36 + data, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(pcm.rate, 4);
    le(pcm.rate * 2, 4);
    le(2, 2);
    le(16, 2);
    std::fwrite("data", 1, 4, f);
    le(data, 4);
    for (short s : pcm.samples)
        le(static_cast<std::uint16_t>(s), 2);
    const bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // fclose stands first in the condition so that the file is closed even when flushing failed.
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// espeak-ng run on its argument vector (no shell); true when it ended well.
bool RunEspeak(const std::vector<std::string>& args)
{
    // Holds bare pointers into args, so args must outlive the spawn; the list has to end with a
    // null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

BOOL SpeakSampleLesson(const CString& strWavPath, const std::vector<CString>& paragraphs,
                       SampleLessonOptions& options, CString& strError)
{
    char dir[] = "/tmp/wrenfield-speak-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        strError = "No temporary folder for the speech.";
        return FALSE;
    }
    const std::string word = std::string(dir) + "/word.wav";
    Pcm out;
    // After a failure part way these hold fewer entries than there are words, so WriteSampleLesson
    // would not use them.
    options.wordStartMs.clear();
    options.wordLengthMs.clear();
    constexpr int kThreshold = 400;  // below it a sample counts as silence
    bool ok = true;
    for (std::size_t p = 0; p < paragraphs.size() && ok; ++p) {
        for (const CString& w : Words(paragraphs[p])) {
            Pcm one;
            if (!RunEspeak({"espeak-ng", "-s", "140", "-w", word, std::string(w.GetString())}) || !ReadMonoWav(word, one) ||
                (out.rate != 0 && one.rate != out.rate)) {
                strError = "espeak-ng could not speak the lesson (is it installed?).";
                ok = false;
                break;
            }
            out.rate = one.rate;
            // The word as it sounds: its leading and trailing silence left out.
            std::size_t from = 0, to = one.samples.size();
            while (from < to && std::abs(one.samples[from]) < kThreshold)
                ++from;
            while (to > from && std::abs(one.samples[to - 1]) < kThreshold)
                --to;
            if (from == to)
                to = std::min(one.samples.size(), from + one.rate / 10);
            // Taken before the word is appended, so the buffer's length is the word's start: 33075
            // samples at 22050 Hz give 1500 ms.
            options.wordStartMs.push_back(static_cast<UINT>(out.samples.size() * 1000ull / out.rate));
            options.wordLengthMs.push_back(static_cast<UINT>((to - from) * 1000ull / out.rate));
            out.samples.insert(out.samples.end(), one.samples.begin() + static_cast<std::ptrdiff_t>(from),
                               one.samples.begin() + static_cast<std::ptrdiff_t>(to));
            out.samples.insert(out.samples.end(), out.rate * 15 / 100, 0);  // 150 ms between words
        }
        if (ok)
            out.samples.insert(out.samples.end(), out.rate * 45 / 100, 0);  // and more after a paragraph
    }
    // The word file goes first, because rmdir removes only an empty folder. Success and failure
    // both pass here.
    std::remove(word.c_str());
    rmdir(dir);
    if (!ok)
        return FALSE;
    if (!WriteMonoWav(std::string(strWavPath.GetString()), out)) {
        strError = "The lesson's audio could not be written.";
        return FALSE;
    }
    return TRUE;
}

std::vector<CString> SampleLessonParagraphs()
{
    return {
        "Welcome to the first lesson of the theory course.",
        "Listen to the reading, then write it on your writer.",
        "Each word of this lesson has its strokes beside it.",
        "Press V to see them in the theory pane.",
        "Write slowly and evenly at first.",
        "Speed comes with practice, and accuracy comes first.",
        "When you are ready, open the next lesson of the series.",
    };
}
