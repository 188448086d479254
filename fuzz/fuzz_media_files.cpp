// Media record files (".dm") and WAV files: open, seek, read every chunk, and open the playback
// conversion as the player does.
#include "fuzz_env.h"

#include "audio/msacm.h"
#include "media/TessMediaFile.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tessfuzz::Setup();
    return 0;
}

// The lowest bit of the first byte picks the format and the rest is the file itself: 0 gives
// "in.dm", 1 gives "in.wav".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool wav = data[0] & 1;
    const std::string path = tessfuzz::WriteInput(wav ? "in.wav" : "in.dm", data + 1, size - 1);
    std::unique_ptr<CTessMediaFile> f;
    if (wav)
        f = std::make_unique<CTessMediaFileWav>();
    else
        f = std::make_unique<CTessMediaFileDm>();
    if (!f->Open(path.c_str(), 0))
        return 0;
    f->Seek(CTime32(100), 0);
    std::vector<char> chunk(static_cast<size_t>(f->GetRecordDataSize()));
    // Stops at the first result of 0 or less and after 64 chunks at the latest, so a long file
    // cannot hold up a run.
    for (int i = 0; i < 64 && f->ReadChunk(chunk.data()) > 0; ++i) {
    }
    HACMSTREAM s = nullptr;
    // The casts are needed because acmStreamOpen takes non-const format pointers.
    if (acmStreamOpen(&s, nullptr, const_cast<LPWAVEFORMATEX>(f->GetRecordFormat()),
                      const_cast<LPWAVEFORMATEX>(f->GetPlaybackFormat()), nullptr, 0, 0, 0) == MMSYSERR_NOERROR) {
        DWORD out = 0;
        // Only asks for a size; no audio is converted and the answer is dropped.
        acmStreamSize(s, static_cast<DWORD>(f->GetRecordDataSize()), &out, ACM_STREAMSIZEF_SOURCE);
        acmStreamClose(s, 0);
    }
    f->Close();
    return 0;
}
