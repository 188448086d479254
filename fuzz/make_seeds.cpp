// Writes a first corpus for each harness from files the suite itself writes: a transcript, media
// record and WAV files in two formats, and the stored style records.
#include "fuzz_env.h"

#include "afx/istream.h"
#include "media/TessMediaFile.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TranscriptDoc.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The documents live on the stack, so the framework must not delete them itself when they close.
class CSeedDoc : public CTranscriptDoc {
public:
    CSeedDoc() { m_bAutoDelete = FALSE; }
};

// A file that cannot be opened gives an empty vector.
std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The prefix holds the selector bytes that a harness strips off before it uses the body. An
// existing seed of the same name is overwritten.
void Put(const fs::path& folder, const std::string& name, const std::vector<char>& prefix, const std::vector<char>& body)
{
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(prefix.data(), static_cast<std::streamsize>(prefix.size()));
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

// Writes six equal chunks of constant bytes in the given format and returns the path, also when
// Create fails.
std::string MediaFile(bool wav, const WAVEFORMATEX* format, const std::string& name)
{
    const std::string path = tessfuzz::Dir() + "/" + name;
    std::unique_ptr<CTessMediaFile> f;
    if (wav)
        f = std::make_unique<CTessMediaFileWav>();
    else
        f = std::make_unique<CTessMediaFileDm>();
    if (!f->Create(path.c_str(), format))
        return path;
    // The buffer has the size the file object reports once Create has set the format.
    std::vector<char> audio(static_cast<size_t>(f->GetRecordDataSize()), 0x11);
    for (int i = 0; i < 6; ++i) {
        WAVEHDR h{};
        h.lpData = audio.data();
        h.dwBufferLength = h.dwBytesRecorded = static_cast<DWORD>(audio.size());
        f->WriteChunk(&h);
    }
    // Closed before returning, because the caller reads the file back from disk.
    f->Close();
    return path;
}

// The stream must really be a CMemStream, as the cast is unchecked. The bytes are copied, so the
// caller may release the stream afterwards.
std::vector<char> StreamBytes(IStream* s)
{
    const auto& d = static_cast<CMemStream*>(s)->Data();
    return std::vector<char>(d.begin(), d.end());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Comes before the first use of Dir(), which is empty until then.
    tessfuzz::Setup();
    const fs::path root(argv[1]);

    CSeedDoc doc;
    doc.OnNewDocument();
    CDocPosition pos(0, 0, 0);
    doc.InsertText(pos, "Q. Where were you that night?", 0, 0);
    const std::string trn = tessfuzz::Dir() + "/seed.trn";
    // The subfolder carries the name of the harness it feeds, and no seed is written when the save
    // fails. This harness takes the whole input as the file, hence the empty prefix.
    if (doc.SaveRegularStorage(trn.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr))
        Put(root / "fuzz_transcript_file", "seed.trn", {}, Bytes(trn));
    // A second transcript with a redaction, a bird cage, a new paragraph and a page without lines.
    {
        CSeedDoc rich;
        rich.OnNewDocument();
        CDocPosition at(0, 0, 0);
        rich.InsertText(at, "Q. Where were you that night?<A. At home, with my sister.", 0, 0);
        rich.AddRedaction(CDocPosition(0, 0, 3), CDocPosition(0, 0, 8));
        CDocPosition cs(0, 0, 0), ce(0, 0, 5);
        rich.BracketSelection(cs, ce, rich.AddBirdCage(30, "a note"));
        rich.InsertBlankPage(rich.GetNumPages());
        const std::string richPath = tessfuzz::Dir() + "/rich.trn";
        if (rich.SaveRegularStorage(richPath.c_str(), true, CTranscriptDoc::enSaveNormal, nullptr, nullptr))
            Put(root / "fuzz_transcript_file", "rich.trn", {}, Bytes(richPath));
    }

    // The byte rate is the sample rate times the block size: 11025 * 2 = 22050 here, and 8000 * 1
    // = 8000 for mu-law.
    const WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    const WAVEFORMATEX mulaw{WAVE_FORMAT_MULAW, 1, 8000, 8000, 1, 8, 0};
    int n = 0;
    for (const WAVEFORMATEX* f : {&pcm, &mulaw}) {
        const std::string dm = MediaFile(false, f, "seed" + std::to_string(n) + ".dm");
        const std::string wav = MediaFile(true, f, "seed" + std::to_string(n) + ".wav");
        // The prefix byte is the harness's format choice, 0 for the record file and 1 for WAV.
        Put(root / "fuzz_media_files", "dm" + std::to_string(n), {0}, Bytes(dm));
        Put(root / "fuzz_media_files", "wav" + std::to_string(n), {1}, Bytes(wav));
        // Copy 0 .. 2^31-1, then paste at 0 (the stamps are wall-clock seconds).
        const std::vector<char> times = {0, 0, 0, 0, -1, -1, -1, 0x7F, 0, 0, 0, 0};
        // One seed for each branch of the editor harness: 0 copies and pastes, 1 removes, 2 cuts,
        // 3 inserts silence. Twelve time bytes and this one make up the 13 bytes it reads before
        // the file.
        for (char op = 0; op < 4; ++op) {
            std::vector<char> prefix = times;
            prefix.push_back(op);
            Put(root / "fuzz_media_editor", "dm" + std::to_string(n) + "-op" + std::to_string(op), prefix, Bytes(dm));
        }
        ++n;
    }

    CTessPageProp page;
    CTessParaProp para;
    // Two forms, two record types and two versions give eight seeds.
    for (bool archiveForm : {false, true}) {
        for (bool isPage : {false, true}) {
            std::vector<char> body;
            if (archiveForm) {
                CMemFile file;
                {
                    // Close flushes what the archive has buffered, so the file is complete before
                    // its data is read below.
                    CArchive ar(&file, CArchive::store);
                    if (isPage)
                        page.Serialize(ar, 220);
                    else
                        para.Serialize(ar, 220);
                    ar.Close();
                }
                const auto& d = file.Data();
                body.assign(d.begin(), d.end());
            } else {
                auto* s = new CMemStream();
                if (isPage)
                    page.Serialize(s, 220, 1);
                else
                    para.Serialize(s, 220, 1);
                // Copied out first, since Release may destroy the stream along with its data.
                body = StreamBytes(s);
                s->Release();
            }
            // The same bits that the harness tests: an archived page gives 3, a streamed paragraph
            // 0.
            const char flags = static_cast<char>((archiveForm ? 1 : 0) | (isPage ? 2 : 0));
            // The body was written at version 220 in both cases and only the prefix changes. The
            // seed marked 86 thus makes the reader take the same bytes for an older record.
            for (int version : {86, 220}) {
                // Low byte first, as the harness puts it together: 220 becomes DC 00 and 86
                // becomes 56 00.
                const std::vector<char> prefix = {static_cast<char>(version & 0xFF), static_cast<char>(version >> 8), flags};
                Put(root / "fuzz_page_style", std::to_string(flags) + "-" + std::to_string(version), prefix, body);
            }
        }
    }
    std::printf("seeds written to %s\n", root.c_str());
    return 0;
}
