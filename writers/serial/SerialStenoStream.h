#pragma once
// What the serial writer drivers share: the writer's port opened from the "Writer" profile
// settings, and the end of the source when the far side hangs up (a pulled cable or a USB-serial
// adapter taken out). After a hang-up the port is closed, every read gives 3 and GetStroke hands
// out what is queued and then 0, so the program sees the port error instead of waiting forever.
#include "serial/CommPort.h"
#include "stream/StenoStream.h"

#include <atomic>

class CSerialStenoStream : public CStenoStream {
public:
    explicit CSerialStenoStream(long nID) : CStenoStream(nID) {}

    // The base version; once the line is lost, 0 instead of 2 when the queue is empty.
    int GetStroke(CStroke& stroke) override;
    // The far side hung up while the source was open.
    bool IsLineLost() const { return m_bLineLost.load(); }

protected:
    // "COM<Port>: baud=<PortBaud> parity=N data=8 stop=1" from the "Writer" settings (defaults 2
    // and 9600): TRUE when the port opened. Clears the lost-line mark.
    BOOL OpenWriterPort();
    // CCommPort::Read; a hang-up closes the port and marks the line lost (the result is then 0).
    long ReadPort(unsigned char* pBuffer, long nCount);
    // CCommPort::Write; a failed write on a line that has hung up marks it lost.
    long WritePort(const unsigned char* pBuffer, long nCount);
    void MarkLineLost();

    CCommPort m_CommPort;

private:
    std::atomic<bool> m_bLineLost{false};
};
