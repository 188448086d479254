/*
 * Polls a USB writer for new stroke bytes and hands them on one stroke at a time. OpenStream finds
 * and opens the device, creates the two packets and may send an init packet. GetNextStroke empties
 * the reply packet through GetNextBufferedStroke, then asks for more with GetStenoStrokes at
 * offset m_nBytesRead. Requests and replies are paired by m_nSequence under the recursive lock
 * m_exchange, which also keeps SendStenturaUsbNewFile out of a running exchange. Configure keeps
 * two options and the chosen device ids in the profile.
 */
#include "stentura_usb/StenturaUsbRealtime.h"

#include "catalogue/StenoStreamDrivers.h"

#include "afx/profile.h"
#include "afxwin.h"

#include <algorithm>
#include <cstring>

STENO_STREAM_DRIVER_CONFIGURE(20, CStenturaUsbRealtime, &CStenturaUsbRealtime::Configure);

namespace {

constexpr const char* kSection = "StenturaUsbRealtime";
// A transfer's time-out; a source being stopped waits less, so that Close never hangs on a
// writer that does not answer.
constexpr unsigned kTimeoutMs = 500;
constexpr unsigned kClosingTimeoutMs = 200;
constexpr UINT kChunk = 512;
// The distance from one stroke record to the next; SetStentura is given the start of the record.
constexpr UINT kStrokeBytes = 8;
constexpr UINT IDD_STENTURA_USB_CONFIG = 872;
constexpr int IDC_SEND_INIT = 12501;
constexpr int IDC_OPEN_FILE = 12505;
constexpr int IDC_USB_WRITERS = 12506;

const CDialogTemplateRegistration g_configDlg(
    IDD_STENTURA_USB_CONFIG,
    CDialogTemplate("Configure Stentura USB Realtime", 240, 146)
        .CheckBox("Send initialization packet", IDC_SEND_INIT, 10, 10, 220, 10, WS_TABSTOP)
        .CheckBox("Open file REALTIME.000 on first stroke", IDC_OPEN_FILE, 10, 26, 220, 10, WS_TABSTOP)
        .LText("Attached USB &writers:", -1, 10, 44, 220, 8)
        .ListBox(IDC_USB_WRITERS, 10, 55, 220, 60, LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP)
        .DefPushButton("OK", IDOK, 126, 124, 50, 14)
        .PushButton("Cancel", IDCANCEL, 182, 124, 50, 14));

// The ids are padded to four hex digits: a vendor id of 0x12 shows as 0012. The path tells apart
// two devices of the same kind.
CString WriterLine(const CUsbDeviceListing& d)
{
    CString line;
    line.Format("%s  (%04X:%04X, %s)", d.description.empty() ? "USB device" : d.description.c_str(), d.vendorId,
                d.productId, d.path.c_str());
    return line;
}

// The two options, and the writer to use: the first line finds it when realtime starts, the
// others are the attached USB writers (choosing one names it by its ids in the profile).
class CStenturaUsbRealtimeConfigDlg : public CDialog {
public:
    CStenturaUsbRealtimeConfigDlg() : CDialog(IDD_STENTURA_USB_CONFIG, nullptr) {}
    int m_bSendInit = 0;
    int m_bOpenFile = 0;
    std::vector<CUsbDeviceListing> m_Writers;
    int m_nChosen = 0;  // 0: found when realtime starts; n: m_Writers[n - 1]
    bool m_bByDescription = false;  // a "DeviceDescription" is set to find the writer by
    CListBox m_List;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Check(pDX, IDC_SEND_INIT, m_bSendInit);
        DDX_Check(pDX, IDC_OPEN_FILE, m_bOpenFile);
        DDX_Control(pDX, IDC_USB_WRITERS, m_List);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The first line is worded by whether a description is set: with one, the writer can be
        // found without being chosen.
        if (!m_bByDescription)
            m_List.AddString(m_Writers.empty() ? "No writer chosen (none attached now)" : "No writer chosen");
        else
            m_List.AddString(m_Writers.empty() ? "Find the writer when realtime starts (none attached now)"
                                               : "Find the writer when realtime starts");
        // The list has no LBS_SORT style, so line n stays m_Writers[n - 1], as m_nChosen needs.
        for (const CUsbDeviceListing& d : m_Writers)
            m_List.AddString(WriterLine(d));
        m_List.SetCurSel(m_nChosen);
        return TRUE;
    }
    void OnOK() override
    {
        // GetCurSel gives LB_ERR (-1) with no line selected; that counts as the first line, no
        // writer chosen.
        m_nChosen = std::max(0, m_List.GetCurSel());
        CDialog::OnOK();
    }
};

}  // namespace

// Static, so that Configure can change the options without a source object; atomic, as a source
// may read them on another thread at that time.
std::atomic<int> CStenturaUsbRealtime::m_bSendOpenFile{0};
std::atomic<int> CStenturaUsbRealtime::m_bSendInitPacket{0};

CStenturaUsbRealtime::CStenturaUsbRealtime(long nID) : CStenoStream(nID)
{
    SetLineError(StenoStreamInitError);
}

// Asked anew for each transfer, so a stop request shortens the next one even in the middle of the
// retries of WriteStenoWriterPacket.
unsigned CStenturaUsbRealtime::TransferTimeout() const
{
    return ShouldStopWaiting() ? kClosingTimeoutMs : kTimeoutMs;
}

std::vector<CUsbWriterCandidate> CStenturaUsbRealtime::FindWriters(IUsbTransport& device)
{
    return UsbFindWriters(device.ListDevices(), kSection, UsbReadDeviceDescription(kSection), true);
}

CStenturaUsbRealtime::~CStenturaUsbRealtime() = default;

// Both options are off when the profile does not hold them. OpenStream calls this, so a value
// changed in the profile counts from the next opening.
void CStenturaUsbRealtime::ReadConfiguration()
{
    m_bSendOpenFile = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "OpenFile", 0));
    m_bSendInitPacket = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "SendInitPacket", 0));
}

void CStenturaUsbRealtime::SaveConfiguration()
{
    AfxGetAppProfile()->WriteProfileInt(kSection, "OpenFile", m_bSendOpenFile.load());
    AfxGetAppProfile()->WriteProfileInt(kSection, "SendInitPacket", m_bSendInitPacket.load());
}

CUsbDeviceIdentity CStenturaUsbRealtime::ReadDeviceIdentity()
{
    return UsbReadDeviceIdentity(kSection);
}

// Lists in two passes: first the devices that match by description, then those that match the ids
// in the profile. The result is empty when there is no transport or nothing fits.
std::vector<CUsbDeviceListing> CStenturaUsbRealtime::ListAttachedWriters()
{
    std::vector<CUsbDeviceListing> out;
    std::unique_ptr<IUsbTransport> device = UsbNewTransport();
    if (!device)
        return out;
    // Devices with a vendor-specific bulk interface whose description holds the profile's text
    // (every such device while no text is set), whatever ids the profile names now.
    const CString text = UsbReadDeviceDescription(kSection);
    const std::vector<CUsbDeviceListing> devices = device->ListDevices();
    for (const CUsbDeviceListing& d : devices) {
        // An empty text is found at position 0 of every description, so then the bulk interface
        // tests alone decide.
        if (d.description.find(text.GetString()) != std::string::npos && d.bulkInterface >= 0 &&
            d.bulkInterfaceClass == kUsbClassVendorSpecific)
            out.push_back(d);
    }
    // The device the profile names, even when its description does not say it.
    const CUsbDeviceIdentity named = ReadDeviceIdentity();
    if (named.vendorId || named.productId) {
        for (const CUsbDeviceListing& d : devices) {
            // Compared by path, so a device found by its description is not listed twice, while
            // two writers with the same ids both stay.
            const bool listed =
                std::any_of(out.begin(), out.end(), [&](const CUsbDeviceListing& o) { return o.path == d.path; });
            // An id of 0 in the profile matches any value: with a vendor id set and product id 0,
            // all of that vendor's devices are taken.
            if (!listed && (!named.vendorId || d.vendorId == named.vendorId) &&
                (!named.productId || d.productId == named.productId))
                out.push_back(d);
        }
    }
    return out;
}

void CStenturaUsbRealtime::Configure()
{
    CStenturaUsbRealtimeConfigDlg dlg;
    dlg.m_bSendInit = m_bSendInitPacket.load();
    dlg.m_bOpenFile = m_bSendOpenFile.load();
    dlg.m_Writers = ListAttachedWriters();
    dlg.m_bByDescription = !UsbReadDeviceDescription(kSection).IsEmpty();
    const CUsbDeviceIdentity named = ReadDeviceIdentity();
    if (named.vendorId || named.productId) {
        for (size_t i = 0; i < dlg.m_Writers.size() && !dlg.m_nChosen; ++i)
            if (dlg.m_Writers[i].vendorId == named.vendorId && dlg.m_Writers[i].productId == named.productId)
                dlg.m_nChosen = static_cast<int>(i) + 1;
        // A writer named by the settings stays a choice while it is unplugged.
        if (!dlg.m_nChosen) {
            // This entry carries the ids from the profile, so pressing OK with it selected writes
            // the same ids back. It goes in last, so its line number equals the size of the list.
            CUsbDeviceListing away;
            away.description = "Named in the settings, not attached now";
            away.path = "-";
            away.vendorId = named.vendorId;
            away.productId = named.productId;
            dlg.m_Writers.push_back(away);
            dlg.m_nChosen = static_cast<int>(dlg.m_Writers.size());
        }
    }
    // Nothing is stored before this point, so Cancel leaves the options and the profile as they
    // were.
    if (dlg.DoModal() != IDOK)
        return;
    m_bSendInitPacket = dlg.m_bSendInit;
    m_bSendOpenFile = dlg.m_bOpenFile;
    SaveConfiguration();
    // The writer chosen is named by its ids; the first line goes back to finding it.
    const bool chosen = dlg.m_nChosen > 0 && dlg.m_nChosen <= static_cast<int>(dlg.m_Writers.size());
    const CUsbDeviceListing none;
    const CUsbDeviceListing& writer = chosen ? dlg.m_Writers[static_cast<size_t>(dlg.m_nChosen - 1)] : none;
    AfxGetAppProfile()->WriteProfileInt(kSection, "VendorId", writer.vendorId);
    AfxGetAppProfile()->WriteProfileInt(kSection, "ProductId", writer.productId);
}

// Tries the candidates in the order of FindWriters and keeps the first that opens. On failure
// m_pDevice is null, which the packet methods take as no device and answer with 0.
bool CStenturaUsbRealtime::OpenDevice()
{
    m_pDevice = UsbNewTransport();
    if (m_pDevice) {
        for (const CUsbWriterCandidate& c : FindWriters(*m_pDevice)) {
            DebugMessage(CString("Attempting to open: ") + c.listing.description.c_str() + " " + c.listing.path.c_str());
            if (m_pDevice->Open(c.identity))
                return true;
        }
    }
    DebugMessage("No device found");
    m_pDevice.reset();
    return false;
}

// Stamps the packet with the current sequence number, which ReadStenoWriterPacket then expects in
// the reply. The caller usually holds m_exchange already; the mutex is recursive, so locking it
// again does not block.
DWORD CStenturaUsbRealtime::WriteStenoWriterPacket(USB_Packet& packet)
{
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    packet.SetSync();
    packet.SetSequence(m_nSequence);
    if (!m_pDevice)
        return 0;
    // Only the header and the used data go out, and a data length greater than the packet can hold
    // is cut to its size.
    const std::size_t n = USB_Packet::kHeader + std::min<std::size_t>(packet.DataLength(), USB_Packet::kSize - USB_Packet::kHeader);
    // Both a time-out (0) and an error (negative) are tried again, but only an error is noted as a
    // line failure. Three full time-outs take 3 x 500 = 1500 ms.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long written = m_pDevice->Write(packet.bytes.data(), n, TransferTimeout());
        if (written > 0)
            return static_cast<DWORD>(written);
        if (written < 0)
            NoteLineFailure(FALSE);
    }
    return 0;
}

// Gives header plus data length for a reply to the current request, and 0 in every other case: no
// device, nothing received, too short, or another sequence number. After those failures with a
// device present the packet has been reset.
DWORD CStenturaUsbRealtime::ReadStenoWriterPacket(USB_Packet& packet)
{
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    if (!m_pDevice)
        return 0;
    const long got = m_pDevice->Read(packet.bytes.data(), USB_Packet::kSize, TransferTimeout());
    if (got <= 0) {
        // Nothing of an earlier reply may be taken for this one: the length goes with the data.
        packet.Reset();
        if (got < 0)
            NoteLineFailure(FALSE);
        return 0;
    }
    // Any bytes show that the writer is there, even when the packet proves too short or out of
    // sequence.
    NoteLineAlive();
    if (static_cast<std::size_t>(got) < USB_Packet::kHeader) {
        packet.Reset();
        return 0;
    }
    if (packet.Sequence() != m_nSequence) {
        // A reply to an earlier request: dropped, with the one that follows it.
        std::vector<BYTE> discard(USB_Packet::kSize);
        m_pDevice->Read(discard.data(), discard.size(), TransferTimeout());
        packet.Reset();
        return 0;
    }
    // Moves on only after a matching reply, so a request that got none is repeated under the same
    // number.
    ++m_nSequence;
    // The data length counts only bytes that arrived.
    const UINT received = static_cast<UINT>(got) - static_cast<UINT>(USB_Packet::kHeader);
    // If the header states 512 data bytes but 100 arrived, the length becomes 100 and the 412 old
    // bytes behind them are not read as strokes.
    packet.SetDataLength(std::min(packet.DataLength(), received));
    return static_cast<DWORD>(USB_Packet::kHeader + packet.DataLength());
}

int CStenturaUsbRealtime::WriterInit()
{
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    m_pHostPacket->Clear();
    m_pHostPacket->SetAction(ActionInit);
    if (!WriteStenoWriterPacket(*m_pHostPacket))
        return 0;
    // Any reply with the right sequence number will do; its action is not compared, unlike in
    // WriterOpenFile.
    return ReadStenoWriterPacket(*m_pWriterPacket) ? 1 : 0;
}

int CStenturaUsbRealtime::WriterOpenFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- Begin");
    // The packets are created in OpenStream; without them there is nothing to build the request
    // in.
    if (!m_pHostPacket || !m_pWriterPacket) {
        DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- return FALSE");
        return 0;
    }
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- ClearParams");
    m_pHostPacket->Clear();
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- SetSync");
    m_pHostPacket->SetAction(ActionOpenFile);
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- Setting Write Packet");
    static const char kName[16] = "REALTIME.000";
    // All 16 bytes are sent: the 12 characters of the name and 4 zero bytes.
    std::memcpy(m_pHostPacket->Data(), kName, sizeof kName);
    m_pHostPacket->SetDataLength(sizeof kName);
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- Write Packet");
    if (!WriteStenoWriterPacket(*m_pHostPacket)) {
        DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- return FALSE");
        return 0;
    }
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- ReadPacket");
    if (!ReadStenoWriterPacket(*m_pWriterPacket) || m_pWriterPacket->Action() != ActionOpenFile) {
        DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- return FALSE");
        return 0;
    }
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- Read Successful");
    DebugMessage("CStenturaUsbRealtime::WriterOpenFile -- return TRUE");
    return 1;
}

int CStenturaUsbRealtime::WriterCloseFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    DebugMessage("CStenturaUsbRealtime::WriterCloseFile -- Begin");
    m_pHostPacket->Clear();
    m_pHostPacket->SetAction(ActionCloseFile);
    DebugMessage("CStenturaUsbRealtime::WriterCloseFile -- Write Packet");
    if (!WriteStenoWriterPacket(*m_pHostPacket)) {
        DebugMessage("CStenturaUsbRealtime::WriterCloseFile -- return FALSE");
        return 0;
    }
    DebugMessage("CStenturaUsbRealtime::WriterCloseFile -- ReadPacket");
    // The result tells whether a reply came, not which action it carried.
    const DWORD got = ReadStenoWriterPacket(*m_pWriterPacket);
    DebugMessage(got ? "CStenturaUsbRealtime::WriterCloseFile -- return TRUE"
                     : "CStenturaUsbRealtime::WriterCloseFile -- return FALSE");
    return got ? 1 : 0;
}

// Gives the number of data bytes received, 0 when there is nothing new or the reply has another
// action, -8 when the writer reports the end, and -9 when the exchange failed. GetNextStroke acts
// on these values.
int CStenturaUsbRealtime::GetStenoStrokes()
{
    // Held over both the write and the read; a file request from another thread in between would
    // overwrite the packets and take the reply.
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    m_pHostPacket->Clear();
    m_pHostPacket->SetAction(ActionRead);
    // The offset counts the bytes received so far. A failed exchange leaves it alone, so the same
    // bytes are asked for again.
    m_pHostPacket->SetParam(1, m_nBytesRead);
    m_pHostPacket->SetParam(2, kChunk);
    if (!WriteStenoWriterPacket(*m_pHostPacket) || !ReadStenoWriterPacket(*m_pWriterPacket))
        return -9;
    if (m_pWriterPacket->Action() == ActionRead)
        return static_cast<int>(m_pWriterPacket->DataLength());
    if (m_pWriterPacket->Action() == ActionEnded)
        return -8;
    return 0;
}

int CStenturaUsbRealtime::GetNextBufferedStroke(CStroke& stroke)
{
    // With 16 data bytes, strokes are taken at 0 and 8; at 16 the test 20 < 16 fails and the
    // packet is done.
    if (m_nReadIndex + 4 < m_pWriterPacket->DataLength()) {
        stroke.SetStentura(m_pWriterPacket->Data() + m_nReadIndex);
        m_nReadIndex += kStrokeBytes;
        return StenoStreamReady;
    }
    // The packet is used up: its strokes are never handed out twice.
    m_nReadIndex = 0;
    m_pWriterPacket->SetDataLength(0);
    return StenoStreamNotReady;
}

int CStenturaUsbRealtime::OpenStream()
{
    if (!OpenDevice()) {
        DebugMessage("Failed to open the USB writer device interface.");
        return StenoStreamInitError;
    }
    // Created before WriterInit, which builds its request in them. They are new for each opening,
    // so no strokes of an earlier session remain.
    m_pHostPacket = std::make_unique<USB_Packet>();
    m_pWriterPacket = std::make_unique<USB_Packet>();
    m_nBytesRead = 0;
    m_nReadIndex = 0;
    m_bFileOpened = 0;
    DebugMessage("Reading configuration.");
    ReadConfiguration();
    if (m_bSendInitPacket.load()) {
        DebugMessage("Sending initialization packet.");
        if (!WriterInit()) {
            DebugMessage("Error sending initialization packet.");
            // The device is let go at once, so that a failed start does not keep the writer in
            // use.
            m_pDevice.reset();
            return StenoStreamInitError;
        }
    }
    DebugMessage("Stream opened successfully!");
    return StenoStreamReady;
}

int CStenturaUsbRealtime::GetFirstStroke(CStroke& stroke)
{
    if (m_bSendOpenFile.load() && !m_bFileOpened) {
        WriterOpenFile();
        // Set whatever the result, so the file is asked for once in an opening and a refusal does
        // not hold up every later poll.
        m_bFileOpened = 1;
    }
    return GetNextStroke(stroke);
}

// Buffered strokes go first, because the next exchange overwrites the packet they are in.
int CStenturaUsbRealtime::GetNextStroke(CStroke& stroke)
{
    if (GetNextBufferedStroke(stroke) == StenoStreamReady)
        return StenoStreamReady;
    const int r = GetStenoStrokes();
    if (r > 0) {
        // Counts the whole reply at once, though its strokes are handed out over several calls;
        // the next request must start behind all of it.
        m_nBytesRead += static_cast<UINT>(r);
        return GetNextBufferedStroke(stroke);
    }
    // A failed exchange is met by opening the device again. m_nBytesRead is kept, so reading goes
    // on at the same offset; if no device is found, m_pDevice stays null, the next call fails at
    // once and searches again.
    if (r == -9) {
        std::lock_guard<std::recursive_mutex> lock(m_exchange);
        m_pDevice.reset();
        // A writer that cannot be found again was taken away.
        if (!OpenDevice())
            NoteLineFailure(TRUE);
        return StenoStreamNotReady;
    }
    if (r == -8)
        return StenoStreamRealtimeEnded;
    return StenoStreamNotReady;
}

void CStenturaUsbRealtime::CloseStream()
{
    // Waits for a running exchange to end, so the device is not destroyed under it. The close
    // request must go out before the reset, as it needs the device.
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    if (m_bFileOpened && m_bSendOpenFile.load())
        WriterCloseFile();
    m_pDevice.reset();
}

void CStenturaUsbRealtime::SendStenturaUsbNewFile()
{
    // Takes the lock before testing the pointers, since CloseStream and the reopening in
    // GetNextStroke reset the device under it. With no open device the call does nothing.
    std::lock_guard<std::recursive_mutex> lock(m_exchange);
    if (m_pDevice && m_pHostPacket)
        WriterOpenFile();
}
