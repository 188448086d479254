// GSM 6.10 through libgsm in the WAV block layout: two 160-sample frames packed into one
// 65-byte block (the first frame in 32.5 bytes, the second in the rest).
#include "codecs.h"

#include <gsm.h>

namespace tessaudio {

namespace {

class CGsmCodec : public CBlockCodec {
public:
    CGsmCodec() : CBlockCodec(320, 65, 1) { Reset(); }
    ~CGsmCodec() override
    {
        if (m_gsm)
            gsm_destroy(m_gsm);
    }

    // A fresh coder state; the block layout's frame parity starts over with it.
    void Reset() override
    {
        if (m_gsm)
            gsm_destroy(m_gsm);
        m_gsm = gsm_create();
        if (m_gsm) {
            int one = 1;
            gsm_option(m_gsm, GSM_OPT_WAV49, &one);
        }
    }

    void Decode(const BYTE* src, short* frames, DWORD nBlocks) override
    {
        for (DWORD b = 0; b < nBlocks; ++b, src += 65, frames += 320) {
            // A frame libgsm refuses plays as silence; the parity of the layout is kept.
            gsm_byte* block = const_cast<gsm_byte*>(src);
            if (!m_gsm || gsm_decode(m_gsm, block, frames) < 0)
                std::fill(frames, frames + 160, short(0));
            if (!m_gsm || gsm_decode(m_gsm, block + 33, frames + 160) < 0)
                std::fill(frames + 160, frames + 320, short(0));
        }
    }

    void Encode(const short* frames, BYTE* dst, DWORD nBlocks) override
    {
        for (DWORD b = 0; b < nBlocks; ++b, dst += 65, frames += 320) {
            if (!m_gsm) {
                std::fill(dst, dst + 65, BYTE(0));
                continue;
            }
            gsm_encode(m_gsm, const_cast<gsm_signal*>(frames), dst);
            gsm_encode(m_gsm, const_cast<gsm_signal*>(frames + 160), dst + 32);
        }
    }

private:
    gsm m_gsm = nullptr;
};

}  // namespace

std::unique_ptr<CBlockCodec> MakeGsmCodec()
{
    return std::make_unique<CGsmCodec>();
}

}  // namespace tessaudio
