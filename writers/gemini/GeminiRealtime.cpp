#include "gemini/GeminiRealtime.h"

#include "catalogue/StenoStreamDrivers.h"

#include <cstring>

STENO_STREAM_DRIVER(11, CGeminiRealtime);

namespace {

constexpr int kPacketSize = 6;

struct KeyBit {
    int byte;
    unsigned char mask;
    void (CStroke::*set)(int);
};

const KeyBit kKeys[] = {
    {0, 0x3F, &CStroke::SetNumberBar},
    {1, 0x60, &CStroke::SetLS}, {1, 0x10, &CStroke::SetLT}, {1, 0x08, &CStroke::SetLK},
    {1, 0x04, &CStroke::SetLP}, {1, 0x02, &CStroke::SetLW}, {1, 0x01, &CStroke::SetLH},
    {2, 0x40, &CStroke::SetLR}, {2, 0x20, &CStroke::SetA}, {2, 0x10, &CStroke::SetO},
    {2, 0x0C, &CStroke::SetAsterisk},
    {3, 0x30, &CStroke::SetAsterisk}, {3, 0x08, &CStroke::SetE}, {3, 0x04, &CStroke::SetU},
    {3, 0x02, &CStroke::SetRF}, {3, 0x01, &CStroke::SetRR},
    {4, 0x40, &CStroke::SetRP}, {4, 0x20, &CStroke::SetRB}, {4, 0x10, &CStroke::SetRL},
    {4, 0x08, &CStroke::SetRG}, {4, 0x04, &CStroke::SetRT}, {4, 0x02, &CStroke::SetRS},
    {4, 0x01, &CStroke::SetRD},
    {5, 0x7E, &CStroke::SetNumberBar}, {5, 0x01, &CStroke::SetRZ},
};

// Byte 3 bit 6: a packet that is read and dropped.
constexpr unsigned char kDropMark = 0x40;

} // namespace

CGeminiRealtime::CGeminiRealtime(long nID) : CSerialStenoStream(nID) { SetReadDelay(100); }

CGeminiRealtime::~CGeminiRealtime() { Close(); }

BOOL CGeminiRealtime::DecodePacket(const unsigned char* pPacket, CStroke& stroke)
{
    stroke.SetUINT(0);
    for (const KeyBit& k : kKeys)
        if (pPacket[k.byte] & k.mask)
            (stroke.*k.set)(1);
    return (pPacket[3] & kDropMark) ? FALSE : TRUE;
}

int CGeminiRealtime::OpenStream()
{
    m_nHeld = 0;
    m_nLastRead = 0;
    if (!OpenWriterPort())
        return StenoStreamPortError;
    m_CommPort.SetReadTimeouts(25, 40, 0);
    return StenoStreamReady;
}

void CGeminiRealtime::CloseStream() { m_CommPort.Close(); }

int CGeminiRealtime::GetNextStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return IsLineLost() ? StenoStreamPortError : StenoStreamEndOfFile;
    // One read that may wait; after it only bytes already received, so that line noise costs
    // the time it takes to read it and a packet behind it is decoded in this same call.
    bool read = false;
    for (;;) {
        if (m_nHeld < kPacketSize) {
            long got;
            if (!read) {
                read = true;
                got = ReadPort(m_Packet + m_nHeld, kPacketSize);
                m_nLastRead = static_cast<int>(got);
            } else {
                got = m_CommPort.ReadBuffered(m_Packet + m_nHeld, static_cast<long>(sizeof m_Packet) - m_nHeld);
            }
            if (IsLineLost())
                return StenoStreamPortError;
            if (got > 0)
                m_nHeld += static_cast<int>(got);
            if (m_nHeld < kPacketSize)
                return StenoStreamNotReady;
        }
        // Bit 7 starts a packet and is clear in its other five bytes; anything else is not a
        // packet and is dropped up to the next start byte.
        bool valid = (m_Packet[0] & 0x80) != 0;
        for (int i = 1; i < kPacketSize && valid; ++i)
            valid = (m_Packet[i] & 0x80) == 0;
        if (!valid) {
            int start = 1;
            while (start < m_nHeld && !(m_Packet[start] & 0x80))
                ++start;
            std::memmove(m_Packet, m_Packet + start, static_cast<size_t>(m_nHeld - start));
            m_nHeld -= start;
            continue;
        }
        const BOOL keep = DecodePacket(m_Packet, stroke);
        std::memmove(m_Packet, m_Packet + kPacketSize, static_cast<size_t>(m_nHeld - kPacketSize));
        m_nHeld -= kPacketSize;
        if (keep)
            return StenoStreamReady;
    }
}
