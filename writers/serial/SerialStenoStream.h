#pragma once
// What the serial writer drivers share: the writer's port opened from the "Writer" profile
// settings and attached to the source, so that a hang-up (a pulled cable or a USB-serial adapter
// taken out) ends the source with the port error (3) and the worker waits on the port.
#include "serial/CommPort.h"
#include "stream/StenoStream.h"

class CSerialStenoStream : public CStenoStream {
public:
    // bWaitOnLine: the worker waits for the port's input between reads (writers that send on
    // their own); drivers that poll the writer by request wait the read delay.
    explicit CSerialStenoStream(long nID, BOOL bWaitOnLine = TRUE) : CStenoStream(nID)
    {
        AttachPort(&m_CommPort, bWaitOnLine);
    }

    // The far side hung up while the source was open.
    bool IsLineLost() const { return m_CommPort.IsLineLost() != FALSE; }

protected:
    // "COM<Port>: baud=<PortBaud> parity=N data=8 stop=1" from the "Writer" settings (defaults 2
    // and 9600): TRUE when the port opened.
    BOOL OpenWriterPort();
    // CCommPort::Read and Write; after a hang-up they give 0 at once.
    long ReadPort(unsigned char* pBuffer, long nCount) { return m_CommPort.Read(pBuffer, nCount); }
    long WritePort(const unsigned char* pBuffer, long nCount)
    {
        return m_CommPort.Write(const_cast<unsigned char*>(pBuffer), nCount);
    }

    CCommPort m_CommPort;
};
