#pragma once
// A writer speaking Gemini PR on a serial line: 6-byte packets, bit 7 set in the first byte only.
// The driver maps the packet bits to keys itself.
#include "serial/SerialStenoStream.h"

class CGeminiRealtime : public CSerialStenoStream {
public:
    explicit CGeminiRealtime(long nID);
    ~CGeminiRealtime() override;

    // The key word of a 6-byte packet; FALSE for a packet that is read and dropped.
    static BOOL DecodePacket(const unsigned char* pPacket, CStroke& stroke);

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    int OpenStream() override;
    void CloseStream() override;

private:
    int m_nLastRead = 0;
    int m_nHeld = 0;
    unsigned char m_Packet[12] = {};
};
