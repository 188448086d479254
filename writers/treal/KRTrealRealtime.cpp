#include "treal/KRTrealRealtime.h"

#include "catalogue/StenoStreamDrivers.h"
#include "hidlatch/Hidlatch.h"

#include <deque>
#include <mutex>

STENO_STREAM_DRIVER(17, CKRTrealRealtime);

namespace {

// The key bit each report bit stands for; -1 for none. Rows are report bytes 1 to 5, columns
// the bits 0x01 to 0x80.
constexpr int kNone = -1;
constexpr int kNumberBar = 6;
constexpr int kKeyBits[5][8] = {
    {18 /*-S*/, 20 /*-G*/, 22 /*-B*/, 8 /*-R*/, 12 /***/, 15 /*R-*/, 1 /*W-*/, 3 /*K-*/},
    {5 /*S-*/, kNone, 17 /*-D*/, 19 /*-T*/, 21 /*-L*/, 23 /*-P*/, 9 /*-F*/, 12 /***/},
    {0 /*H-*/, 2 /*P-*/, 4 /*T-*/, 5 /*S-*/, kNone, kNumberBar, kNumberBar, kNumberBar},
    {kNumberBar, kNumberBar, kNumberBar, kNumberBar, kNumberBar, kNumberBar, kNumberBar, kNumberBar},
    {10 /*U*/, 11 /*E*/, kNone, 13 /*O*/, 14 /*A*/, 16 /*-Z*/, kNone, kNone},
};

// The chord being gathered, touched by the reader thread only.
BYTE g_reportBytes[5] = {};

// Finished strokes, oldest first; shared by the reader thread and the worker.
std::mutex g_listMutex;
std::deque<CStroke> g_strokes;

}  // namespace

UINT TrealKeyWord(const BYTE reportBytes[5])
{
    UINT keys = 0;
    for (int b = 0; b < 5; ++b)
        for (int bit = 0; bit < 8; ++bit)
            if ((reportBytes[b] & (1u << bit)) && kKeyBits[b][bit] != kNone)
                keys |= 1u << kKeyBits[b][bit];
    return keys;
}

int TrealKeyboardCallback(int nMessage, int nValue, int nIndex)
{
    if (nMessage == TREAL_MSG_KEYBYTE) {
        if (nIndex >= 1 && nIndex <= 5)
            g_reportBytes[nIndex - 1] |= static_cast<BYTE>(nValue);
    } else if (nMessage == TREAL_MSG_RELEASED) {
        CStroke stroke;
        stroke.SetUINT(TrealKeyWord(g_reportBytes));
        if (!stroke.IsEmpty()) {
            std::lock_guard<std::mutex> lock(g_listMutex);
            g_strokes.push_back(stroke);
        }
        for (BYTE& b : g_reportBytes)
            b = 0;
    }
    return 0;
}

namespace {

void TrealCallbackEntry(int nMessage, int nValue, int nIndex)
{
    TrealKeyboardCallback(nMessage, nValue, nIndex);
}

}  // namespace

CKRTrealRealtime::CKRTrealRealtime(long nID) : CStenoStream(nID)
{
    // A writer taken away ends the source as a USB writer's would.
    SetLineError(StenoStreamInitError);
}

CKRTrealRealtime::~CKRTrealRealtime() = default;

int CKRTrealRealtime::OpenStream()
{
    // Strokes left from an earlier connection belong to no one now.
    {
        std::lock_guard<std::mutex> lock(g_listMutex);
        g_strokes.clear();
    }
    return OpenTrealKeyboard(TrealCallbackEntry) ? StenoStreamReady : StenoStreamInitError;
}

void CKRTrealRealtime::CloseStream()
{
    CloseTrealKeyboard();
}

int CKRTrealRealtime::GetNextStroke(CStroke& stroke)
{
    std::lock_guard<std::mutex> lock(g_listMutex);
    if (g_strokes.empty()) {
        if (!IsTrealKeyboardReading())
            NoteLineFailure(TRUE);
        return StenoStreamNotReady;
    }
    stroke = g_strokes.front();
    g_strokes.pop_front();
    return StenoStreamReady;
}
