// Serial ports with the calling conventions of the Windows communications API,
// implemented over termios and poll().
//
// A port is opened by its DOS name ("COM3" or "\\.\COM3"); the name is mapped to a
// device node by AfxGetCommDevicePath (see serialports.h). Every read and write is
// synchronous and ends by the time-outs set with SetCommTimeouts, computed the way
// the Windows serial driver computes them. Errors are reported by FALSE results and
// a thread-local error code (GetCommLastError).
#pragma once

#include "afx.h"

#include <cstdint>

typedef void* HCOMM;
#define INVALID_COMM_HANDLE (static_cast<HCOMM>(nullptr))


// Access and creation values accepted by CreateFile (others are ignored).
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#endif
#ifndef OPEN_EXISTING
#define OPEN_EXISTING 3
#endif
#ifndef FILE_FLAG_OVERLAPPED
#define FILE_FLAG_OVERLAPPED 0x40000000u
#endif

// Error codes (thread-local, see GetCommLastError).
enum : DWORD {
    COMM_ERROR_SUCCESS = 0,
    COMM_ERROR_FILE_NOT_FOUND = 2,
    COMM_ERROR_ACCESS_DENIED = 5,
    COMM_ERROR_INVALID_HANDLE = 6,
    COMM_ERROR_GEN_FAILURE = 31,
    COMM_ERROR_BROKEN_PIPE = 109,
    COMM_ERROR_INVALID_PARAMETER = 87,
    COMM_ERROR_INVALID_NAME = 123,
    COMM_ERROR_NOT_SUPPORTED = 50,
};

// DCB field values.
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2
#define DTR_CONTROL_DISABLE 0
#define DTR_CONTROL_ENABLE 1
#define DTR_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_DISABLE 0
#define RTS_CONTROL_ENABLE 1
#define RTS_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_TOGGLE 3

// PurgeComm flags.
#define PURGE_TXABORT 0x0001
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008

// EscapeCommFunction codes.
#define SETXOFF 1
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define SETBREAK 8
#define CLRBREAK 9

// Comm event mask bits.
#define EV_RXCHAR 0x0001

struct DCB {
    DWORD DCBlength = sizeof(DCB);
    DWORD BaudRate = 9600;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved = 0;
    WORD XonLim = 2048;
    WORD XoffLim = 512;
    BYTE ByteSize = 8;
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    WORD wReserved1 = 0;

    DCB()
        : fBinary(1), fParity(0), fOutxCtsFlow(0), fOutxDsrFlow(0), fDtrControl(DTR_CONTROL_ENABLE),
          fDsrSensitivity(0), fTXContinueOnXoff(0), fOutX(0), fInX(0), fErrorChar(0), fNull(0),
          fRtsControl(RTS_CONTROL_ENABLE), fAbortOnError(0), fDummy2(0)
    {
    }
};

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

// The last error of a comm call on this thread.
DWORD GetCommLastError();
void SetCommLastError(DWORD error);

// Opens a serial port by DOS name, exclusively (a second open fails with
// COMM_ERROR_ACCESS_DENIED). Access, share, creation and flag arguments are accepted
// for the familiar call shape; the port is always opened for reading and writing.
// Returns INVALID_COMM_HANDLE on failure.
HCOMM CreateFile(LPCTSTR name, DWORD access = GENERIC_READ | GENERIC_WRITE, DWORD share = 0,
                 void* security = nullptr, DWORD creation = OPEN_EXISTING, DWORD flags = 0,
                 void* templ = nullptr);
BOOL CloseHandle(HCOMM h);

BOOL GetCommState(HCOMM h, DCB* dcb);
BOOL SetCommState(HCOMM h, const DCB* dcb);
// Changes *dcb from a mode text such as "baud=9600 parity=N data=8 stop=1" (also the
// older "9600,n,8,1"); names that the text does not mention keep their values, except
// that flow control is switched off and DTR and RTS are enabled, and that baud 110
// without a stop value gives two stop bits.
BOOL BuildCommDCB(LPCTSTR def, DCB* dcb);

BOOL GetCommTimeouts(HCOMM h, COMMTIMEOUTS* t);
BOOL SetCommTimeouts(HCOMM h, const COMMTIMEOUTS* t);

// Reads up to count bytes, waiting as the time-outs say. TRUE with *read < count
// means a time-out; FALSE means an error (COMM_ERROR_BROKEN_PIPE when the far side
// hung up).
BOOL ReadFile(HCOMM h, void* buffer, DWORD count, DWORD* read, void* overlapped = nullptr);
// Writes count bytes, waiting until all are handed to the device or the write
// time-out ends; FALSE on an error.
BOOL WriteFile(HCOMM h, const void* buffer, DWORD count, DWORD* written, void* overlapped = nullptr);

BOOL SetupComm(HCOMM h, DWORD inQueue, DWORD outQueue);
BOOL PurgeComm(HCOMM h, DWORD flags);
BOOL EscapeCommFunction(HCOMM h, DWORD func);

BOOL GetCommMask(HCOMM h, DWORD* mask);
BOOL SetCommMask(HCOMM h, DWORD mask);
// Waits up to timeoutMs for one of the events of the mask. EV_RXCHAR is reported when
// received data is waiting. TRUE with *events = 0 after the time-out.
BOOL WaitCommEventTimeout(HCOMM h, DWORD* events, DWORD timeoutMs);

// Any thread: no read, write or event wait on the port lasts past capMs from now (they return
// as on their time-outs), so that a port about to be closed answers quickly. Stays in force
// until the port is closed; a second call changes nothing.
BOOL CancelCommWaits(HCOMM h, DWORD capMs);

// How ReadFile ends for a given request, from the time-outs. Exposed for tests.
struct CommReadPlan {
    bool returnAtOnce = false;     // hand out what is buffered, never wait
    bool returnOnAny = false;      // end as soon as at least one byte is there
    bool returnIfBuffered = false; // bytes there when the read starts end it at once
    bool useTotal = false;         // total time-out in totalMs
    bool useInterval = false;      // interval time-out in intervalMs
    uint64_t totalMs = 0;
    uint32_t intervalMs = 0;
};
CommReadPlan AfxPlanCommRead(const COMMTIMEOUTS& t, DWORD count);
// Total write time-out in ms for count bytes; 0 means none.
uint64_t AfxPlanCommWrite(const COMMTIMEOUTS& t, DWORD count);
