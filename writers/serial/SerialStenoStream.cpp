#include "serial/SerialStenoStream.h"

#include "afx/profile.h"
#include "devices/serial.h"

int CSerialStenoStream::GetStroke(CStroke& stroke)
{
    const int result = CStenoStream::GetStroke(stroke);
    if (result == StenoStreamNotReady && m_bLineLost.load())
        return StenoStreamEndOfFile;
    return result;
}

BOOL CSerialStenoStream::OpenWriterPort()
{
    m_bLineLost = false;
    CAppProfile* profile = AfxGetAppProfile();
    const int nPort = static_cast<int>(profile->GetProfileInt("Writer", "Port", 2));
    const int nBaud = static_cast<int>(profile->GetProfileInt("Writer", "PortBaud", 9600));
    CString mode;
    mode.Format("COM%d: baud=%d parity=N data=8 stop=1", nPort, nBaud);
    return m_CommPort.Open(mode) ? TRUE : FALSE;
}

void CSerialStenoStream::MarkLineLost()
{
    if (m_bLineLost.exchange(true))
        return;
    DebugMessage("The writer's line was closed");
    m_CommPort.Close();
}

long CSerialStenoStream::ReadPort(unsigned char* pBuffer, long nCount)
{
    if (!m_CommPort.IsOpen())
        return 0;
    SetCommLastError(COMM_ERROR_SUCCESS);
    const long n = m_CommPort.Read(pBuffer, nCount);
    if (n <= 0 && GetCommLastError() == COMM_ERROR_BROKEN_PIPE)
        MarkLineLost();
    return n;
}

long CSerialStenoStream::WritePort(const unsigned char* pBuffer, long nCount)
{
    if (!m_CommPort.IsOpen())
        return 0;
    SetCommLastError(COMM_ERROR_SUCCESS);
    const long n = m_CommPort.Write(const_cast<unsigned char*>(pBuffer), nCount);
    if (n < nCount) {
        const DWORD error = GetCommLastError();
        if (error == COMM_ERROR_BROKEN_PIPE)
            MarkLineLost();
    }
    return n;
}
