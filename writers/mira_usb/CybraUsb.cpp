/*
 * Talks to a USB steno writer in numbered request and reply packets and turns the records of its
 * realtime file into strokes. CCybraUsb does the packet work: WritePacket numbers a request, and
 * TakeReply accepts just the reply carrying that number, whether it came through the waiting
 * ReadPacket or the polled ReadPacketAsync. CCybraUsbRealtime opens the file on the first stroke
 * request, skips what was already in it, and then delivers records from m_Packet, asking for
 * another chunk when none are left. One request is outstanding at a time, tracked by
 * m_bReadPending. The prompt window belongs to the user-interface thread, and the worker reaches
 * it through posted messages.
 */
#include "mira_usb/CybraUsb.h"

#include "catalogue/StenoStreamDrivers.h"
#include "mira_usb/CybraUsbDlg.h"

#include "afx/profile.h"
#include "afxwin.h"

#include <cerrno>
#include <chrono>
#include <cstring>

STENO_STREAM_DRIVER(23, CCybraUsbRealtime);

namespace {

constexpr const char* kSection = "MiraUsbRealtime";
constexpr unsigned kWriteTimeoutMs = 2000;

CString Line(std::initializer_list<UINT> values)
{
    CString line = "        ";
    for (UINT v : values) {
        CString one;
        one.Format(" %X", v);
        line += one;
    }
    return line + "\n";
}

}  // namespace

// --- CCybraUsb --------------------------------------------------------------------------------

CCybraUsb::CCybraUsb(long nID) : CUsbStenoStream(nID)
{
    m_Packet.Reset();
}

CCybraUsb::~CCybraUsb()
{
    // Virtual calls in a destructor do not reach derived classes; the qualified name makes plain
    // which version runs.
    CCybraUsb::CloseDevice();
}

void CCybraUsb::CloseDevice()
{
    // The read has to be ended while m_hDevice is still there to cancel it on.
    CancelPendingRead();
    CUsbStenoStream::CloseDevice();
}

void CCybraUsb::CancelPendingRead()
{
    if (m_bReadPending && m_hDevice)
        m_hDevice->CancelRead();
    m_bReadPending = 0;
}

int CCybraUsb::OpenWriter()
{
    const CString text = UsbReadDeviceDescription(kSection);
    if (OpenDevice(kSection, text) != StenoStreamReady)
        return StenoStreamInitError;
    // Numbering restarts with each opened device, so the init packet carries 0.
    m_nSequence = 0;
    m_bReadPending = 0;
    Packet init;
    init.Reset();
    init.SetAction(ActionInit);
    // Any reply with the right sequence number will do here; its action is not examined.
    if (WritePacket(init) && ReadPacket())
        return StenoStreamReady;
    CloseDevice();
    return StenoStreamInitError;
}

int CCybraUsb::WritePacket(Packet& packet)
{
    if (!m_hDevice)
        return 0;
    packet.SetSync();
    packet.SetSequence(m_nSequence);
    // Remembers the number just sent, which TakeReply compares with, and moves on for the next
    // packet.
    m_nLastWritten = m_nSequence++;
    DebugMessage("Write packet:");
    LogPacket(packet);
    // Sends the header and the used data, not the whole buffer: the 16-byte file name makes 32 +
    // 16 = 48 bytes. A write that sends fewer counts as failed.
    const std::size_t n = Packet::kHeader + std::min<std::size_t>(packet.DataLength(), Packet::kData);
    if (m_hDevice->Write(packet.bytes.data(), n, kWriteTimeoutMs) != static_cast<long>(n)) {
        DebugMessage("WRITE PACKET ERROR");
        NoteLineFailure(FALSE);
        return 0;
    }
    return 1;
}

bool CCybraUsb::TakeReply(const std::vector<std::uint8_t>& reply)
{
    if (reply.size() < Packet::kHeader)
        return false;
    Packet p;
    std::copy(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(std::min(reply.size(), Packet::kSize)),
              p.bytes.begin());
    // Replies can come late, after their request has timed out. Without this test such a reply
    // would be taken as the answer to the current request.
    if (p.Sequence() != m_nLastWritten)
        return false;
    // The length in the header is not relied on beyond the bytes received: a 132-byte reply that
    // claims 512 data bytes is cut to 100, so no record is read from the unfilled part.
    const UINT arrived = static_cast<UINT>(std::min(reply.size(), Packet::kSize) - Packet::kHeader);
    p.SetDataLength(std::min(p.DataLength(), arrived));
    m_Packet = std::move(p);
    return true;
}

int CCybraUsb::ReadPacket()
{
    m_Packet.Reset();
    if (!m_hDevice)
        return 0;
    // A polled read still running could otherwise take the reply this call waits for.
    CancelPendingRead();
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole wait, so stale replies do not extend it: with 500 ms allowed
    // and a stale reply after 300, the next read gets 200.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_nTimeout);
    std::vector<std::uint8_t> reply(Packet::kSize);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const long got = left > 0 ? m_hDevice->Read(reply.data(), reply.size(), static_cast<unsigned>(left)) : 0;
        if (got < 0) {
            DebugMessage("Read FAILED!");
            NoteLineFailure(FALSE);
            return 0;
        }
        // A time-out also counts as a live line, since the read itself did not fail.
        NoteLineAlive();
        if (got == 0) {
            DebugMessage("Read data timed out");
            LogLastError(ETIMEDOUT);
            LogLastError(ECANCELED);
            return 0;
        }
        // A reply to an earlier packet is dropped; the answer may still follow.
        if (TakeReply(std::vector<std::uint8_t>(reply.begin(), reply.begin() + got)))
            break;
    }
    DebugMessage("Read packet:");
    LogPacket(m_Packet);
    return 1;
}

// Works over several calls. The first starts a read and polls it once; if the answer is not there
// it sets m_bReadPending and returns 0. Later calls just poll, and return 1 with an empty m_Packet
// while the answer is outstanding, which GetNextStroke handles like an empty reply.
int CCybraUsb::ReadPacketAsync()
{
    if (!m_hDevice)
        return 0;
    std::vector<std::uint8_t> reply;
    if (!m_bReadPending) {
        // Emptied before the read starts, so that callers see no old records while the answer is
        // outstanding.
        m_Packet.Reset();
        if (!m_hDevice->StartRead(Packet::kSize)) {
            DebugMessage("Sync read error");
            LogLastError(EIO);
            NoteLineFailure(FALSE);
            return 0;
        }
        const int r = m_hDevice->PollRead(reply);
        if (r == IUsbTransport::ReadComplete)
            NoteLineAlive();
        if (r == IUsbTransport::ReadComplete && TakeReply(reply)) {
            DebugMessage("Sync read completed:");
            LogPacket(m_Packet);
            return 1;
        }
        if (r == IUsbTransport::ReadFailed) {
            DebugMessage("Sync read error");
            LogLastError(EIO);
            NoteLineFailure(FALSE);
            return 0;
        }
        // A completed read that TakeReply refused is used up, so another must be started to
        // receive the real answer. If the first read is still running, the left side is false and
        // none is started.
        if (r == IUsbTransport::ReadComplete && !m_hDevice->StartRead(Packet::kSize)) {
            // A stale reply came at once and no further read could start.
            DebugMessage("Sync read error");
            LogLastError(EIO);
            NoteLineFailure(FALSE);
            return 0;
        }
        m_bReadPending = 1;
        DebugMessage("Sync read pending");
        return 0;
    }

    const int r = m_hDevice->PollRead(reply);
    if (r == IUsbTransport::ReadFailed) {
        m_bReadPending = 0;
        DebugMessage("Async read error");
        LogLastError(EIO);
        NoteLineFailure(FALSE);
        return 0;
    }
    if (r == IUsbTransport::ReadComplete)
        NoteLineAlive();
    if (r == IUsbTransport::ReadComplete && TakeReply(reply)) {
        m_bReadPending = 0;
        DebugMessage("Async read completed:");
        LogPacket(m_Packet);
        return 1;
    }
    // Starts a replacement after a stale reply, as above; on success m_bReadPending stays set and
    // the call ends like one that found nothing.
    if (r == IUsbTransport::ReadComplete && !m_hDevice->StartRead(Packet::kSize)) {
        m_bReadPending = 0;
        DebugMessage("Async read error");
        LogLastError(EIO);
        NoteLineFailure(FALSE);
        return 0;
    }
    // Not answered yet (or only by a stale reply): m_Packet is still the new packet.
    DebugMessage("Async read ignored due to empty data");
    return 1;
}

int CCybraUsb::CloseRealtimeFile()
{
    Packet close;
    close.Reset();
    close.SetAction(ActionCloseFile);
    // Evaluated left to right, so no answer is awaited when the write failed, and the action is
    // tested on a fresh reply.
    return WritePacket(close) && ReadPacket() && m_Packet.Action() == ActionClosed ? 1 : 0;
}

void CCybraUsb::LogPacket(const Packet& packet)
{
    const BYTE* b = packet.bytes.data();
    CString text = Line({b[0], b[1], packet.Sequence(), static_cast<UINT>(packet.Action()), packet.DataLength(),
                         packet.Param(1), packet.Param(2)});
    text += Line({b[20], b[21], b[22], b[23], b[24], b[25], b[26], b[27], b[28], b[29], b[30], b[31]});
    const BYTE* d = packet.Data();
    // Logs the first 32 data bytes whatever the data length is; the packet buffer is larger, so
    // this stays in bounds.
    for (int row = 0; row < 4; ++row, d += 8)
        text += Line({d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]});
    DebugLogWrite(text);
}

void CCybraUsb::LogLastError(int nCode)
{
    CString line;
    line.Format("GetLastError: %d %s", nCode, std::strerror(nCode));
    DebugMessage(line);
}

// --- CCybraUsbRealtime ------------------------------------------------------------------------

CCybraUsbRealtime::CCybraUsbRealtime(long nID) : CCybraUsb(nID)
{
}

CCybraUsbRealtime::~CCybraUsbRealtime()
{
    // A failed Open leaves the window made by DoPreThreadStart.
    DestroyDialog();
}

int CCybraUsbRealtime::OpenWriter()
{
    // Skipping, file and offset state belong to one connection, so a reopened writer starts again
    // at offset 0 and skips old records anew.
    m_bAfterEmpty = 0;
    m_bFileOpen = 0;
    m_nRecordPos = 0;
    m_nFileOffset = 0;
    return CCybraUsb::OpenWriter();
}

int CCybraUsbRealtime::DoPreThreadStart()
{
    if (!m_pFirstStrokeDlg) {
        auto* pDlg = new CCybraUsbDlg(AfxGetMainWnd());
        // The window is optional: if it cannot be created, both the pointer and the handle stay
        // null, and PostShowDialog does nothing.
        if (pDlg->Create(IDD_CYBRA_USB_FIRST_STROKE, AfxGetMainWnd())) {
            m_pFirstStrokeDlg = pDlg;
            m_hFirstStrokeDlg = pDlg->GetSafeHwnd();
        } else {
            delete pDlg;
        }
    }
    // Neither shown nor hidden, so the first request of either kind is posted.
    m_nDlgShown = -1;
    return CCybraUsb::DoPreThreadStart();
}

void CCybraUsbRealtime::DoPostThreadEnd()
{
    DestroyDialog();
    CCybraUsb::DoPostThreadEnd();
}

void CCybraUsbRealtime::DestroyDialog()
{
    // Cleared before the window goes, so that a later PostShowDialog finds no handle to post to.
    m_hFirstStrokeDlg = nullptr;
    if (!m_pFirstStrokeDlg)
        return;
    m_pFirstStrokeDlg->DestroyWindow();
    delete m_pFirstStrokeDlg;
    m_pFirstStrokeDlg = nullptr;
}

void CCybraUsbRealtime::PostShowDialog(bool bShow)
{
    const HWND h = m_hFirstStrokeDlg.load();
    // Posts on a change of state only. GetFirstStroke may ask for the window at each failed
    // attempt: the first turns -1 into 1 and posts, the next finds 1 already there and returns.
    if (!h || m_nDlgShown.exchange(bShow ? 1 : 0) == (bShow ? 1 : 0))
        return;
    ::PostMessage(h, WM_CYBRAUSB_SHOW, bShow ? SW_SHOW : SW_HIDE);
}

int CCybraUsbRealtime::OpenRealtimeFile()
{
    DebugMessage("Attempting to open REALTIME.000");
    Packet open;
    open.Reset();
    open.SetAction(ActionOpenFile);
    // The array is zero-filled past the 12 characters, and all 16 bytes are sent.
    static const char kName[16] = "REALTIME.000";
    std::memcpy(open.Data(), kName, sizeof kName);
    open.SetDataLength(sizeof kName);
    if (WritePacket(open) && ReadPacket() && m_Packet.Action() == ActionOpenFile) {
        DebugMessage("File opened successfully");
        return 1;
    }
    DebugMessage("File open failed");
    return 0;
}

int CCybraUsbRealtime::GetFirstStroke(CStroke& stroke)
{
    DebugMessage("Getting first stroke");
    // Until the file opens, each call tries again and reports "not ready" with the window showing;
    // m_bFileOpen keeps later calls from opening it twice.
    if (!m_bFileOpen) {
        if (!OpenRealtimeFile()) {
            PostShowDialog(true);
            return StenoStreamNotReady;
        }
        PostShowDialog(false);
        m_bFileOpen = 1;
        m_nRecordPos = 0;
        // The open-file answer holds no records.
        m_Packet.Reset();
    }
    return GetNextStroke(stroke);
}

bool CCybraUsbRealtime::HasRecord() const
{
    // Asks for the four stroke bytes, not the full 8-byte record: with 20 data bytes, positions 0,
    // 8 and 16 pass and 24 does not.
    return m_nRecordPos + 4u <= m_Packet.DataLength();
}

// Handles at most one record per call: one left in m_Packet first, otherwise from a new or pending
// read. Until m_bAfterEmpty is set, records are stepped over and the caller is told "not ready".
int CCybraUsbRealtime::GetNextStroke(CStroke& stroke)
{
    if (!m_bReadPending && HasRecord()) {
        if (m_bAfterEmpty) {
            stroke.SetStentura(m_Packet.Data() + m_nRecordPos);
            DebugMessage("Getting buffered stroke after empty stroke: " + stroke.GetStrSpaced(0));
            m_nRecordPos = static_cast<WORD>(m_nRecordPos + kRecordBytes);
            return StenoStreamReady;
        }
        DebugMessage("Eating up buffered stroke before empty stroke");
        m_nRecordPos = static_cast<WORD>(m_nRecordPos + kRecordBytes);
        return StenoStreamNotReady;
    }

    DebugMessage("Reading next stroke");
    int got = 1;
    // While a read is pending its request is already out; a second one would change the awaited
    // sequence number and make the first answer stale.
    if (!m_bReadPending) {
        Packet read;
        read.Reset();
        read.SetAction(ActionRead);
        read.SetParam(1, m_nFileOffset);
        read.SetParam(2, kChunk);
        m_nRecordPos = 0;
        got = WritePacket(read);
    }
    if (got && ReadPacketAsync()) {
        const UINT length = m_Packet.DataLength();
        if (m_bAfterEmpty) {
            DebugMessage("Read data after empty stroke");
            if (HasRecord()) {
                stroke.SetStentura(m_Packet.Data() + m_nRecordPos);
                m_nRecordPos = static_cast<WORD>(m_nRecordPos + kRecordBytes);
                // Advances by the whole chunk though one record is delivered now. With 24 bytes at
                // offset 0, this call gives the first record, the next two come from m_Packet, and
                // the following request asks for offset 24.
                m_nFileOffset += length;
                DebugMessage("Sending read stroke data: " + stroke.GetStrSpaced(0));
                return StenoStreamReady;
            }
        } else if (length == 0) {
            DebugMessage("Read empty stroke");
            // The existing contents are now passed; records read from here on are delivered as
            // strokes.
            m_bAfterEmpty = 1;
        } else {
            DebugMessage("Read data before empty stroke");
            // Steps over the first old record; later calls step over the rest of the chunk before
            // asking for more.
            m_nRecordPos = static_cast<WORD>(m_nRecordPos + kRecordBytes);
            m_nFileOffset += length;
        }
    }
    DebugMessage("Done reading stroke");
    return StenoStreamNotReady;
}

void CCybraUsbRealtime::CloseStream()
{
    if (m_bFileOpen) {
        // Ends the outstanding read before the close request goes out. The result of closing the
        // file is not used, as the device is closed either way.
        CancelPendingRead();
        CloseRealtimeFile();
        m_bFileOpen = 0;
    }
    CloseDevice();
}

// --- CCybraUsbDownload ------------------------------------------------------------------------

CCybraUsbDownload::CCybraUsbDownload(long nID) : CCybraUsb(nID)
{
}

CCybraUsbDownload::~CCybraUsbDownload() = default;
