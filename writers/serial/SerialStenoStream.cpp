/*
 * Turns two profile integers into the port's mode string and opens it; with neither set it is
 * "COM2: baud=9600 parity=N data=8 stop=1".
 */
#include "serial/SerialStenoStream.h"

#include "afx/profile.h"

BOOL CSerialStenoStream::OpenWriterPort()
{
    CAppProfile* profile = AfxGetAppProfile();
    const int nPort = static_cast<int>(profile->GetProfileInt("Writer", "Port", 2));
    const int nBaud = static_cast<int>(profile->GetProfileInt("Writer", "PortBaud", 9600));
    CString mode;
    mode.Format("COM%d: baud=%d parity=N data=8 stop=1", nPort, nBaud);
    return m_CommPort.Open(mode) ? TRUE : FALSE;
}
