/*
 * Gives Win32-style serial port calls on top of termios and poll(). CreateFile turns a COM name
 * into a device path, opens it raw and non-blocking and registers a CommPort; calls that take a
 * handle check it against that registry first. Reads and writes try the device first and wait in
 * PollPort only when it would block, within deadlines worked out from the port's COMMTIMEOUTS.
 * Lookup holds the lock only for the search, so calls still running on a port must have returned
 * before CloseHandle frees it; CancelCommWaits brings their waits to an end.
 */
#include "devices/serial.h"
#include "devices/serialports.h"

#include "afx/path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

thread_local DWORD t_lastError = 0;

// One open port; its address is the HCOMM given to the caller, and g_ports lists it while it is
// open. The two atomics may be set by CancelCommWaits while another thread waits; the DCB,
// time-outs and event mask have no lock of their own.
struct CommPort {
    int fd = -1;
    // Signalled once by CancelCommWaits; every wait polls it until then.
    int wakeFd = -1;
    std::atomic<bool> cancelled{false};
    // Once cancelled: every wait ends by then (steady clock, in its own ticks).
    std::atomic<int64_t> waitsEndBy{0};
    DCB dcb;
    COMMTIMEOUTS timeouts;
    DWORD eventMask = 0;
};

std::mutex g_portsMutex;
std::set<CommPort*> g_ports;

// The handle is only compared with the addresses in g_ports and not dereferenced until it is
// found, so null or an unknown value ends in COMM_ERROR_INVALID_HANDLE.
CommPort* Lookup(HCOMM h)
{
    std::lock_guard<std::mutex> lock(g_portsMutex);
    auto it = g_ports.find(static_cast<CommPort*>(h));
    if (it == g_ports.end()) {
        t_lastError = COMM_ERROR_INVALID_HANDLE;
        return nullptr;
    }
    return *it;
}

BOOL Fail(DWORD error)
{
    t_lastError = error;
    return FALSE;
}

DWORD ErrnoToError(int err)
{
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return COMM_ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
        return COMM_ERROR_ACCESS_DENIED;
    case EIO:
    case EPIPE:
    case ESHUTDOWN:
        return COMM_ERROR_BROKEN_PIPE;
    case EINVAL:
        return COMM_ERROR_INVALID_PARAMETER;
    default:
        return COMM_ERROR_GEN_FAILURE;
    }
}

struct BaudEntry {
    DWORD baud;
    speed_t speed;
};

// Only these exact rates can be set, without rounding to a near one. Both lookups use the table,
// so a new rate needs one entry here.
const BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool BaudToSpeed(DWORD baud, speed_t* speed)
{
    for (const BaudEntry& e : kBauds) {
        if (e.baud == baud) {
            *speed = e.speed;
            return true;
        }
    }
    return false;
}

DWORD SpeedToBaud(speed_t speed)
{
    for (const BaudEntry& e : kBauds) {
        if (e.speed == speed)
            return e.baud;
    }
    return 9600;
}

void DcbFromTermios(const termios& t, DCB* dcb)
{
    dcb->BaudRate = SpeedToBaud(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: dcb->ByteSize = 5; break;
    case CS6: dcb->ByteSize = 6; break;
    case CS7: dcb->ByteSize = 7; break;
    default: dcb->ByteSize = 8; break;
    }
    // CMSPAR turns the odd flag into a fixed parity bit: 1 (mark) with PARODD, 0 (space) without
    // it. SetCommState writes the same pairs.
    if (!(t.c_cflag & PARENB))
        dcb->Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        dcb->Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        dcb->Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    dcb->StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    dcb->fParity = (t.c_iflag & INPCK) ? 1 : 0;
    dcb->fOutxCtsFlow = (t.c_cflag & CRTSCTS) ? 1 : 0;
    dcb->fOutX = (t.c_iflag & IXON) ? 1 : 0;
    dcb->fInX = (t.c_iflag & IXOFF) ? 1 : 0;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left, with 0 kept for a deadline that has passed. 4.7 ms left gives 5 and 0.3 ms
// gives 1; the cast cuts towards zero, so a deadline missed by 0.5 ms still gives 1, and one
// missed by 3 ms gives 0.
int64_t MsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0)
        return 0;
    // Round up so that poll() does not wake just before the deadline.
    return left + 1;
}

// Waits for one of the events; returns the revents, 0 on time-out, -1 on error.
int PollFor(int fd, short events, int64_t timeoutMs)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // Negative means no limit. Longer waits are cut to 1 << 30 ms, about 12 days, to fit the
        // int that poll() takes. A 0 can thus come before the real deadline, so ReadFile and
        // WriteFile look at the clock again.
        int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, 1 << 30));
        int rc = ::poll(&p, 1, timeout);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return -1;
        return rc == 0 ? 0 : p.revents;
    }
}

// A wait on the port: the events of the port, or 0 when the time ran out or the port's waits
// were cancelled (the caller then looks at its deadlines again), -1 on error. Once cancelled,
// no wait lasts past the port's end of waits.
Clock::time_point WaitsEndBy(CommPort* port)
{
    return Clock::time_point(Clock::duration(port->waitsEndBy.load()));
}

int PollPort(CommPort* port, short events, int64_t timeoutMs)
{
    // After a cancel the wake descriptor stays readable, and polling it again would return at once
    // and spin. So only the port is polled, for no longer than the cap allows: a request of 5000
    // ms with 200 ms left waits about 200.
    if (port->cancelled.load()) {
        const int64_t capLeft = MsUntil(WaitsEndBy(port));
        if (capLeft == 0)
            return 0;
        timeoutMs = timeoutMs < 0 ? capLeft : std::min(timeoutMs, capLeft);
        return PollFor(port->fd, events, timeoutMs);
    }
    for (;;) {
        // Nothing reads the eventfd, so it stays signalled, and a cancel that lands between the
        // check above and this poll() still ends the wait. When wakeFd is -1 only the port is
        // polled, and a cancel is noticed after this wait ends by itself.
        pollfd p[2] = {{port->fd, events, 0}, {port->wakeFd, POLLIN, 0}};
        int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, 1 << 30));
        int rc = ::poll(p, port->wakeFd >= 0 ? 2 : 1, timeout);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return -1;
        if (rc == 0)
            return 0;
        if (p[0].revents)
            return p[0].revents;
        return 0;  // cancelled
    }
}

// True when the port's waits were cancelled and their end has come.
bool CapReached(CommPort* port)
{
    // The flag has to be tested first: before a cancel waitsEndBy is 0, not a real end time.
    return port->cancelled.load() && Clock::now() >= WaitsEndBy(port);
}

} // namespace

DWORD GetCommLastError()
{
    return t_lastError;
}

void SetCommLastError(DWORD error)
{
    t_lastError = error;
}

// Only the name counts; the other arguments are ignored and the port is opened for reading and
// writing. When the terminal check or the lock fails, the descriptor is closed again before
// returning.
HCOMM CreateFile(LPCTSTR name, DWORD, DWORD, void*, DWORD, DWORD, void*)
{
    int n = 0;
    if (!name || !AfxParseCommPortName(name, &n)) {
        t_lastError = COMM_ERROR_FILE_NOT_FOUND;
        return INVALID_COMM_HANDLE;
    }
    CString path = AfxGetCommDevicePath(n);
    if (path.IsEmpty()) {
        t_lastError = COMM_ERROR_FILE_NOT_FOUND;
        return INVALID_COMM_HANDLE;
    }
    // O_NOCTTY keeps the port from becoming the process's controlling terminal. O_NONBLOCK keeps
    // the open from waiting for a carrier signal and makes later reads and writes give EAGAIN
    // instead of blocking, which ReadFile and WriteFile rely on.
    int fd = AfxOpen(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        t_lastError = ErrnoToError(errno);
        return INVALID_COMM_HANDLE;
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        // Not a terminal device: refuse it rather than treat a file as a port.
        ::close(fd);
        t_lastError = COMM_ERROR_FILE_NOT_FOUND;
        return INVALID_COMM_HANDLE;
    }
    // Exclusive use, as a port opened without sharing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        t_lastError = COMM_ERROR_ACCESS_DENIED;
        return INVALID_COMM_HANDLE;
    }
    ::ioctl(fd, TIOCEXCL);

    // Raw, non-blocking reads; poll() does the waiting.
    termios raw = t;
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, 0 only at hang-up
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &raw);

    auto* port = new CommPort;
    port->fd = fd;
    // If this fails the port still works, but a cancel cannot break into a wait that is already
    // running.
    port->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Taken from the raw settings, so a fresh port shows 8 data bits and no parity, while speed
    // and stop bits are those the device already had.
    DcbFromTermios(raw, &port->dcb);
    {
        std::lock_guard<std::mutex> lock(g_portsMutex);
        g_ports.insert(port);
    }
    t_lastError = 0;
    return port;
}

BOOL CloseHandle(HCOMM h)
{
    CommPort* port = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_portsMutex);
        auto it = g_ports.find(static_cast<CommPort*>(h));
        if (it == g_ports.end())
            return Fail(COMM_ERROR_INVALID_HANDLE);
        port = *it;
        // Taken off the list before it is freed: a second CloseHandle no longer finds it, and
        // CancelCommWaits, which holds the same lock while it works, cannot reach it any more.
        g_ports.erase(it);
    }
    ::ioctl(port->fd, TIOCNXCL);
    int rc = ::close(port->fd);
    if (port->wakeFd >= 0)
        ::close(port->wakeFd);
    delete port;
    return rc == 0 ? TRUE : Fail(ErrnoToError(errno));
}

BOOL GetCommState(HCOMM h, DCB* dcb)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!dcb)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    *dcb = port->dcb;
    return TRUE;
}

// Checks the DCB before touching the device, then changes the device's current settings and
// applies them in one tcsetattr call. The stored DCB changes only after that succeeds, so after a
// failure GetCommState still reports the earlier one.
BOOL SetCommState(HCOMM h, const DCB* dcb)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!dcb)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    speed_t speed;
    // The size check also keeps the index into the table below in range: 5 gives index 0 and CS5,
    // 8 gives index 3 and CS8.
    if (!BaudToSpeed(dcb->BaudRate, &speed) || dcb->ByteSize < 5 || dcb->ByteSize > 8 ||
        dcb->Parity > SPACEPARITY || dcb->StopBits > TWOSTOPBITS)
        return Fail(COMM_ERROR_INVALID_PARAMETER);

    termios t{};
    if (::tcgetattr(port->fd, &t) != 0)
        return Fail(ErrnoToError(errno));
    ::cfmakeraw(&t);
    // The code below only sets these bits, so they are cleared first; otherwise going from two
    // stop bits to one would leave CSTOPB on.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[dcb->ByteSize - 5];
    switch (dcb->Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    case MARKPARITY: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (dcb->fParity && dcb->Parity != NOPARITY)
        t.c_iflag |= INPCK;
    if (dcb->StopBits != ONESTOPBIT)
        t.c_cflag |= CSTOPB;
    // termios has one flag for both directions, so asking for either CTS on output or RTS
    // handshake turns on both.
    if (dcb->fOutxCtsFlow || dcb->fRtsControl == RTS_CONTROL_HANDSHAKE)
        t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (dcb->fOutX)
        t.c_iflag |= IXON;
    if (dcb->fInX)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(dcb->XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(dcb->XoffChar);
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, 0 only at hang-up
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(port->fd, TCSANOW, &t) != 0)
        return Fail(ErrnoToError(errno));

    // Modem lines; pseudo-terminals have none, so failures here are not errors.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    if (dcb->fDtrControl == DTR_CONTROL_DISABLE)
        ::ioctl(port->fd, TIOCMBIC, &dtr);
    else
        ::ioctl(port->fd, TIOCMBIS, &dtr);
    if (dcb->fRtsControl == RTS_CONTROL_DISABLE)
        ::ioctl(port->fd, TIOCMBIC, &rts);
    else if (dcb->fRtsControl != RTS_CONTROL_HANDSHAKE)
        ::ioctl(port->fd, TIOCMBIS, &rts);

    port->dcb = *dcb;
    port->dcb.DCBlength = sizeof(DCB);
    return TRUE;
}

namespace {

bool EqualsNoCase(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

// Digits only, nine at most: 999999999 still fits a 32-bit DWORD, so the sum cannot overflow. On
// failure *value is left alone.
bool ParseUInt(const std::string& s, DWORD* value)
{
    if (s.empty() || s.size() > 9)
        return false;
    DWORD v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<DWORD>(c - '0');
    }
    *value = v;
    return true;
}

// Turns 96 into 9600 and 19 into 19200; other numbers pass as they are. Whether the rate exists is
// not decided here: 12345 is accepted, and SetCommState later refuses it.
bool ParseBaud(const std::string& s, DWORD* baud)
{
    DWORD v;
    if (!ParseUInt(s, &v) || v == 0)
        return false;
    // The two-digit abbreviations of the mode command.
    switch (v) {
    case 11: v = 110; break;
    case 15: v = 150; break;
    case 30: v = 300; break;
    case 60: v = 600; break;
    case 12: v = 1200; break;
    case 24: v = 2400; break;
    case 48: v = 4800; break;
    case 96: v = 9600; break;
    case 19: v = 19200; break;
    default: break;
    }
    *baud = v;
    return true;
}

bool ParseParity(const std::string& s, BYTE* parity)
{
    if (s.size() != 1)
        return false;
    switch (s[0]) {
    case 'n': case 'N': *parity = NOPARITY; return true;
    case 'o': case 'O': *parity = ODDPARITY; return true;
    case 'e': case 'E': *parity = EVENPARITY; return true;
    case 'm': case 'M': *parity = MARKPARITY; return true;
    case 's': case 'S': *parity = SPACEPARITY; return true;
    default: return false;
    }
}

bool ParseData(const std::string& s, BYTE* size)
{
    DWORD v;
    if (!ParseUInt(s, &v) || v < 5 || v > 8)
        return false;
    *size = static_cast<BYTE>(v);
    return true;
}

bool ParseStop(const std::string& s, BYTE* stop)
{
    if (s == "1")
        *stop = ONESTOPBIT;
    else if (s == "1.5")
        *stop = ONE5STOPBITS;
    else if (s == "2")
        *stop = TWOSTOPBITS;
    else
        return false;
    return true;
}

bool ParseOnOff(const std::string& s, bool* on)
{
    if (EqualsNoCase(s, "on"))
        *on = true;
    else if (EqualsNoCase(s, "off"))
        *on = false;
    else
        return false;
    return true;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Reads key=value words in any order: "baud=96 parity=e data=7" gives 9600 baud, even parity and 7
// data bits. An unknown key or a word without '=' fails, and so does "baud = 9600", which spaces
// split into three words. The last of repeated keys wins. Without their keys, baud, parity and
// data keep the DCB's values, while flow control starts from the defaults set here.
bool ParseKeyed(const std::string& text, DCB* dcb)
{
    dcb->fBinary = 1;
    dcb->fOutX = 0;
    dcb->fInX = 0;
    dcb->fOutxCtsFlow = 0;
    dcb->fOutxDsrFlow = 0;
    dcb->fDsrSensitivity = 0;
    dcb->fDtrControl = DTR_CONTROL_ENABLE;
    dcb->fRtsControl = RTS_CONTROL_ENABLE;
    bool stopGiven = false;

    size_t pos = 0;
    while (pos < text.size()) {
        size_t b = text.find_first_not_of(" \t", pos);
        if (b == std::string::npos)
            break;
        size_t e = text.find_first_of(" \t", b);
        if (e == std::string::npos)
            e = text.size();
        std::string token = text.substr(b, e - b);
        pos = e;
        size_t eq = token.find('=');
        if (eq == std::string::npos || eq == 0)
            return false;
        std::string key = token.substr(0, eq);
        std::string value = token.substr(eq + 1);
        bool on = false;
        if (EqualsNoCase(key, "baud")) {
            if (!ParseBaud(value, &dcb->BaudRate))
                return false;
        } else if (EqualsNoCase(key, "parity")) {
            BYTE p;
            if (!ParseParity(value, &p))
                return false;
            dcb->Parity = p;
            dcb->fParity = p != NOPARITY;
        } else if (EqualsNoCase(key, "data")) {
            if (!ParseData(value, &dcb->ByteSize))
                return false;
        } else if (EqualsNoCase(key, "stop")) {
            if (!ParseStop(value, &dcb->StopBits))
                return false;
            stopGiven = true;
        } else if (EqualsNoCase(key, "to")) {
            if (!ParseOnOff(value, &on))
                return false;
        } else if (EqualsNoCase(key, "xon")) {
            if (!ParseOnOff(value, &on))
                return false;
            dcb->fOutX = on;
            dcb->fInX = on;
        } else if (EqualsNoCase(key, "odsr")) {
            if (!ParseOnOff(value, &on))
                return false;
            dcb->fOutxDsrFlow = on;
        } else if (EqualsNoCase(key, "octs")) {
            if (!ParseOnOff(value, &on))
                return false;
            dcb->fOutxCtsFlow = on;
        } else if (EqualsNoCase(key, "idsr")) {
            if (!ParseOnOff(value, &on))
                return false;
            dcb->fDsrSensitivity = on;
        } else if (EqualsNoCase(key, "dtr")) {
            if (EqualsNoCase(value, "hs"))
                dcb->fDtrControl = DTR_CONTROL_HANDSHAKE;
            else if (ParseOnOff(value, &on))
                dcb->fDtrControl = on ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
            else
                return false;
        } else if (EqualsNoCase(key, "rts")) {
            if (EqualsNoCase(value, "hs"))
                dcb->fRtsControl = RTS_CONTROL_HANDSHAKE;
            else if (EqualsNoCase(value, "tg"))
                dcb->fRtsControl = RTS_CONTROL_TOGGLE;
            else if (ParseOnOff(value, &on))
                dcb->fRtsControl = on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
            else
                return false;
        } else {
            return false;
        }
    }
    // Done after the loop because keys come in any order: "stop=1 baud=11" keeps one stop bit,
    // while "baud=11" alone gets two.
    if (dcb->BaudRate == 110 && !stopGiven)
        dcb->StopBits = TWOSTOPBITS;
    return true;
}

// Reads up to five fields: baud, parity, data, stop and a flow-control letter. Only baud is
// required; "96,,7" sets 9600 baud and 7 data bits and leaves parity alone. A sixth field fails,
// even an empty one after a last comma.
bool ParsePositional(const std::string& text, DCB* dcb)
{
    std::string fields[5];
    int count = 0;
    size_t pos = 0;
    for (;;) {
        size_t comma = text.find(',', pos);
        if (count == 5)
            return false;
        fields[count++] = Trim(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    if (fields[0].empty() || !ParseBaud(fields[0], &dcb->BaudRate))
        return false;
    if (count > 1 && !fields[1].empty()) {
        BYTE p;
        if (!ParseParity(fields[1], &p))
            return false;
        dcb->Parity = p;
        dcb->fParity = p != NOPARITY;
    }
    if (count > 2 && !fields[2].empty() && !ParseData(fields[2], &dcb->ByteSize))
        return false;
    bool stopGiven = count > 3 && !fields[3].empty();
    if (stopGiven && !ParseStop(fields[3], &dcb->StopBits))
        return false;
    if (dcb->BaudRate == 110 && !stopGiven)
        dcb->StopBits = TWOSTOPBITS;
    // Flow control does not carry over from the caller's DCB: unless the fifth field is x or p, it
    // ends up switched off.
    dcb->fOutX = dcb->fInX = 0;
    dcb->fOutxCtsFlow = dcb->fOutxDsrFlow = 0;
    dcb->fDtrControl = DTR_CONTROL_ENABLE;
    dcb->fRtsControl = RTS_CONTROL_ENABLE;
    if (count > 4 && !fields[4].empty()) {
        if (EqualsNoCase(fields[4], "x")) {
            dcb->fOutX = dcb->fInX = 1;
        } else if (EqualsNoCase(fields[4], "p")) {
            dcb->fOutxCtsFlow = dcb->fOutxDsrFlow = 1;
            dcb->fDtrControl = DTR_CONTROL_HANDSHAKE;
            dcb->fRtsControl = RTS_CONTROL_HANDSHAKE;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

BOOL BuildCommDCB(LPCTSTR def, DCB* dcb)
{
    if (!def || !dcb)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    std::string text = Trim(def);
    // An optional leading device name, "COM3:".
    if (text.size() >= 3 && ::strncasecmp(text.c_str(), "COM", 3) == 0) {
        size_t colon = text.find(':');
        if (colon == std::string::npos)
            return Fail(COMM_ERROR_INVALID_PARAMETER);
        text = Trim(text.substr(colon + 1));
    }
    // A parser can fail after changing several fields, so it works on a copy and the caller's DCB
    // changes only on success.
    DCB work = *dcb;
    bool ok = text.find('=') != std::string::npos ? ParseKeyed(text, &work) : ParsePositional(text, &work);
    if (!ok)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    *dcb = work;
    return TRUE;
}

BOOL GetCommTimeouts(HCOMM h, COMMTIMEOUTS* t)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!t)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    *t = port->timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HCOMM h, const COMMTIMEOUTS* t)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!t)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    port->timeouts = *t;
    return TRUE;
}

// Turns the time-outs and the request size into the plan ReadFile follows. An interval of MAXDWORD
// marks the special modes and is not a time. Otherwise total and interval are independent:
// multiplier 2, constant 100 and count 50 give a total of 200 ms. With all of them 0 no timer
// runs, and the read waits for its full count, a hang-up, an error or a cancel.
CommReadPlan AfxPlanCommRead(const COMMTIMEOUTS& t, DWORD count)
{
    CommReadPlan plan;
    if (t.ReadIntervalTimeout == MAXDWORD) {
        if (t.ReadTotalTimeoutConstant == 0 && t.ReadTotalTimeoutMultiplier == 0) {
            plan.returnAtOnce = true;
        } else if (t.ReadTotalTimeoutConstant != MAXDWORD && t.ReadTotalTimeoutMultiplier != MAXDWORD) {
            // Bytes already there are handed out at once; otherwise the totals run as usual.
            plan.returnIfBuffered = true;
            plan.useTotal = true;
            plan.totalMs = uint64_t(t.ReadTotalTimeoutMultiplier) * count + t.ReadTotalTimeoutConstant;
        } else if (t.ReadTotalTimeoutConstant != MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD) {
            // The first bytes to arrive end the read; the constant limits the wait for them.
            plan.returnOnAny = true;
            plan.useTotal = true;
            plan.totalMs = t.ReadTotalTimeoutConstant;
        }
        // A constant of MAXDWORD with an interval of MAXDWORD sets no timer at all.
        return plan;
    }
    if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0) {
        plan.useTotal = true;
        plan.totalMs = uint64_t(t.ReadTotalTimeoutMultiplier) * count + t.ReadTotalTimeoutConstant;
    }
    if (t.ReadIntervalTimeout != 0) {
        // The interval runs between bytes, so ReadFile applies it only once something has arrived;
        // it does not end a read on a silent line.
        plan.useInterval = true;
        plan.intervalMs = t.ReadIntervalTimeout;
    }
    return plan;
}

uint64_t AfxPlanCommWrite(const COMMTIMEOUTS& t, DWORD count)
{
    return uint64_t(t.WriteTotalTimeoutMultiplier) * count + t.WriteTotalTimeoutConstant;
}

// Reads first and waits only when the device has nothing, so buffered bytes are handed out even
// after a cancel's end time. A time-out is no error: the call returns TRUE with the bytes so far,
// maybe 0. A hang-up or device error gives FALSE only when there are no bytes to hand out.
BOOL ReadFile(HCOMM h, void* buffer, DWORD count, DWORD* read, void*)
{
    if (read)
        *read = 0;
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!buffer && count > 0)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    if (count == 0)
        return TRUE;

    const CommReadPlan plan = AfxPlanCommRead(port->timeouts, count);
    const auto start = Clock::now();
    const auto totalDeadline = start + std::chrono::milliseconds(plan.totalMs);
    auto lastByte = start;
    auto* out = static_cast<unsigned char*>(buffer);
    DWORD got = 0;
    bool hungUp = false;
    bool waited = false;

    for (;;) {
        ssize_t n = ::read(port->fd, out + got, count - got);
        if (n > 0) {
            got += static_cast<DWORD>(n);
            lastByte = Clock::now();
            if (got == count)
                break;
            continue;
        }
        if (n == 0) {
            hungUp = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // A terminal read gives EIO once its other side has gone, so this ends as a hang-up
            // and not as a plain error.
            if (errno == EIO)
                hungUp = true;
            else if (got == 0)
                return Fail(ErrnoToError(errno));
            // Bytes already taken from the device are handed out; the error shows next time.
            break;
        }
        // Nothing buffered now.
        if (plan.returnAtOnce || (plan.returnOnAny && got > 0) || (plan.returnIfBuffered && got > 0 && !waited))
            break;
        // -1 waits without limit, and each timer in use can only shorten that. With 800 ms of the
        // total left and a 50 ms interval just begun, the wait is about 50 ms.
        int64_t waitMs = -1;
        if (plan.useTotal)
            waitMs = MsUntil(totalDeadline);
        if (plan.useInterval && got > 0) {
            int64_t intervalLeft = MsUntil(lastByte + std::chrono::milliseconds(plan.intervalMs));
            waitMs = waitMs < 0 ? intervalLeft : std::min(waitMs, intervalLeft);
        }
        if (waitMs == 0)
            break;
        if (CapReached(port))
            break;
        int revents = PollPort(port, POLLIN, waitMs);
        // From here on returnIfBuffered no longer ends the read early: bytes there at the start go
        // out at once, later ones are collected until the count or the total time is reached.
        waited = true;
        if (revents < 0) {
            if (got > 0)
                break;
            return Fail(ErrnoToError(errno));
        }
        // A 0 can also mean a cancel or a shortened wait, so the clock decides. After a cancel
        // with time left, the loop goes round and PollPort waits again under the cap.
        if (revents == 0) {
            // Time-out: check once more whether a deadline has truly passed.
            bool totalOver = plan.useTotal && Clock::now() >= totalDeadline;
            bool intervalOver = plan.useInterval && got > 0 &&
                                Clock::now() >= lastByte + std::chrono::milliseconds(plan.intervalMs);
            if (totalOver || intervalOver || CapReached(port))
                break;
            continue;
        }
        // A hang-up together with POLLIN means bytes are still waiting, so the loop reads them
        // before the hang-up is reported.
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) && !(revents & POLLIN)) {
            hungUp = true;
            break;
        }
    }
    if (read)
        *read = got;
    if (hungUp && got == 0)
        return Fail(COMM_ERROR_BROKEN_PIPE);
    t_lastError = 0;
    return TRUE;
}

// Writes what the device takes, then waits for room. A time-out or the end of cancelled waits
// returns TRUE with *written below count, so the caller has to compare the two. Bytes counted here
// have reached the kernel's buffer, not necessarily the line.
BOOL WriteFile(HCOMM h, const void* buffer, DWORD count, DWORD* written, void*)
{
    if (written)
        *written = 0;
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!buffer && count > 0)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    const uint64_t totalMs = AfxPlanCommWrite(port->timeouts, count);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(totalMs);
    const auto* in = static_cast<const unsigned char*>(buffer);
    DWORD put = 0;
    while (put < count) {
        ssize_t n = ::write(port->fd, in + put, count - put);
        if (n > 0) {
            put += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (written)
                *written = put;
            return Fail(ErrnoToError(errno));
        }
        int64_t waitMs = totalMs ? MsUntil(deadline) : -1;
        if (waitMs == 0)
            break;
        if (CapReached(port))
            break;
        int revents = PollPort(port, POLLOUT, waitMs);
        if (revents < 0) {
            if (written)
                *written = put;
            return Fail(ErrnoToError(errno));
        }
        if (revents == 0) {
            if ((totalMs && Clock::now() >= deadline) || CapReached(port))
                break;
            continue;
        }
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) && !(revents & POLLOUT)) {
            if (written)
                *written = put;
            return Fail(COMM_ERROR_BROKEN_PIPE);
        }
    }
    if (written)
        *written = put;
    t_lastError = 0;
    return TRUE;
}

BOOL SetupComm(HCOMM h, DWORD, DWORD)
{
    // The kernel's tty buffers have a fixed size; a valid port accepts any request.
    return Lookup(h) ? TRUE : FALSE;
}

// Only the two CLEAR flags discard anything: TX drops bytes not yet sent, RX bytes not yet read.
// The ABORT flags are accepted, but a ReadFile or WriteFile that is waiting goes on.
BOOL PurgeComm(HCOMM h, DWORD flags)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (flags & ~DWORD(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    bool tx = flags & PURGE_TXCLEAR, rx = flags & PURGE_RXCLEAR;
    if (!tx && !rx)
        return TRUE;
    int which = tx && rx ? TCIOFLUSH : tx ? TCOFLUSH : TCIFLUSH;
    return ::tcflush(port->fd, which) == 0 ? TRUE : Fail(ErrnoToError(errno));
}

BOOL EscapeCommFunction(HCOMM h, DWORD func)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    int rc = 0;
    int bits = 0;
    switch (func) {
    case SETXOFF: rc = ::tcflow(port->fd, TCOOFF); break;
    case SETXON: rc = ::tcflow(port->fd, TCOON); break;
    case SETRTS: bits = TIOCM_RTS; rc = ::ioctl(port->fd, TIOCMBIS, &bits); break;
    case CLRRTS: bits = TIOCM_RTS; rc = ::ioctl(port->fd, TIOCMBIC, &bits); break;
    case SETDTR: bits = TIOCM_DTR; rc = ::ioctl(port->fd, TIOCMBIS, &bits); break;
    case CLRDTR: bits = TIOCM_DTR; rc = ::ioctl(port->fd, TIOCMBIC, &bits); break;
    case SETBREAK: rc = ::ioctl(port->fd, TIOCSBRK); break;
    case CLRBREAK: rc = ::ioctl(port->fd, TIOCCBRK); break;
    default: return Fail(COMM_ERROR_INVALID_PARAMETER);
    }
    // ENOTTY or EINVAL here means the device lacks the feature, as a pseudo-terminal lacks modem
    // lines, and is reported apart from other failures.
    return rc == 0 ? TRUE : Fail(errno == ENOTTY || errno == EINVAL ? COMM_ERROR_NOT_SUPPORTED : ErrnoToError(errno));
}

BOOL GetCommMask(HCOMM h, DWORD* mask)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!mask)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    *mask = port->eventMask;
    return TRUE;
}

// Any mask is stored, but WaitCommEventTimeout looks only at EV_RXCHAR, and only at its start, so
// a change does not end a wait already running.
BOOL SetCommMask(HCOMM h, DWORD mask)
{
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    port->eventMask = mask;
    return TRUE;
}

// Waits for input without reading it, so while bytes stay buffered the next call returns at once.
// A time-out gives TRUE with *events at 0. So does a cancel during the wait, straight away, as no
// loop here goes on until the cap.
BOOL WaitCommEventTimeout(HCOMM h, DWORD* events, DWORD timeoutMs)
{
    if (events)
        *events = 0;
    CommPort* port = Lookup(h);
    if (!port)
        return FALSE;
    if (!events)
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    if (!(port->eventMask & EV_RXCHAR))
        return Fail(COMM_ERROR_INVALID_PARAMETER);
    int revents = PollPort(port, POLLIN, timeoutMs == MAXDWORD ? -1 : int64_t(timeoutMs));
    if (revents < 0)
        return Fail(ErrnoToError(errno));
    if (revents & POLLIN)
        *events = EV_RXCHAR;
    else if (revents & (POLLHUP | POLLERR | POLLNVAL))
        return Fail(COMM_ERROR_BROKEN_PIPE);
    t_lastError = 0;
    return TRUE;
}

// Makes waits on the port end within capMs from now. A ReadFile without time-outs, cancelled with
// 200, wakes, polls again and returns after about 200 ms unless its bytes come sooner. The cancel
// lasts until the port is closed, and a later call returns TRUE without moving the end time.
BOOL CancelCommWaits(HCOMM h, DWORD capMs)
{
    // Under the ports lock, so that the port cannot be closed and freed meanwhile.
    std::lock_guard<std::mutex> lock(g_portsMutex);
    auto it = g_ports.find(static_cast<CommPort*>(h));
    if (it == g_ports.end())
        return Fail(COMM_ERROR_INVALID_HANDLE);
    CommPort* port = *it;
    if (port->cancelled.load())
        return TRUE;
    // Stored before the flag is raised, so a thread that sees cancelled also sees this time and
    // not the initial 0, which would end its wait at once.
    port->waitsEndBy = (Clock::now() + std::chrono::milliseconds(capMs)).time_since_epoch().count();
    if (!port->cancelled.exchange(true) && port->wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(port->wakeFd, &one, sizeof one);
    }
    return TRUE;
}
