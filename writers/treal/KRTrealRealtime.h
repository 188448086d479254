#pragma once
// "Tréal Realtime" (writer type 17): a Tréal writer on USB HID. The Hidlatch reader thread hands
// each report byte to TrealKeyboardCallback, which gathers the keys of one chord until all keys
// are up and then lists the stroke; the source's worker takes strokes from that list.
//
// CLightSpeedUsbRealtime has no function: it is not in the catalogue and never opens.
#include "stream/StenoStream.h"

class CKRTrealRealtime : public CStenoStream {
public:
    explicit CKRTrealRealtime(long nID);
    ~CKRTrealRealtime() override;

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    // Empties the stroke list, then starts the reader: 1, or 4 when no writer is found.
    int OpenStream() override;
    void CloseStream() override;
};

class CLightSpeedUsbRealtime : public CStenoStream {
public:
    explicit CLightSpeedUsbRealtime(long nID) : CStenoStream(nID) {}

protected:
    int GetNextStroke(CStroke&) override { return StenoStreamEndOfFile; }
    int GetFirstStroke(CStroke&) override { return StenoStreamEndOfFile; }
    int OpenStream() override { return StenoStreamEndOfFile; }
    void CloseStream() override {}
};

// The Hidlatch callback (reader thread). Always 0.
int TrealKeyboardCallback(int nMessage, int nValue, int nIndex);
// The key word of one chord from the five report-byte accumulators (report bytes 1 to 5).
UINT TrealKeyWord(const BYTE reportBytes[5]);
