#pragma once
// "Stentura USB Realtime" (writer type 20): packets with a 32-byte header exchanged over the
// writer's USB bulk pipe; the strokes of the writer's realtime file are asked for in chunks of at
// most 512 bytes, 8 bytes a stroke. The writer is found among the attached USB devices (see
// FindWriters); the profile section "StenturaUsbRealtime" may name it instead ("VendorId",
// "ProductId") and its "Interface", "OutEndpoint", "InEndpoint".
#include "stream/StenoStream.h"
#include "usb/UsbStenoStream.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CStenturaUsbRealtime : public CStenoStream {
public:
    // A packet buffer: the header (sync "SG", sequence, action, data length, five parameters)
    // and up to 65536 data bytes.
    using USB_Packet = TUsbPacket<65536>;

    enum : int { ActionInit = 1, ActionEnded = 6, ActionOpenFile = 17, ActionCloseFile = 18, ActionRead = 19 };

    explicit CStenturaUsbRealtime(long nID);
    ~CStenturaUsbRealtime() override;

    // Asks the writer again to open "REALTIME.000" (any thread).
    void SendStenturaUsbNewFile() override;
    // The configuration dialog (user-interface thread).
    static void Configure();

    static std::atomic<int> m_bSendOpenFile;
    static std::atomic<int> m_bSendInitPacket;

    static void ReadConfiguration();
    static void SaveConfiguration();
    // The device the profile names.
    static CUsbDeviceIdentity ReadDeviceIdentity();
    // The attached writers: a vendor-specific bulk interface on a device whose description holds
    // the writer maker's name, or the devices of the profile's "VendorId" and "ProductId".
    static std::vector<CUsbWriterCandidate> FindWriters(IUsbTransport& device);
    // The attached USB writers for the configuration dialog: those found by their description
    // and the device the profile's ids name.
    static std::vector<CUsbDeviceListing> ListAttachedWriters();

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int OpenStream() override;
    void CloseStream() override;

    bool OpenDevice();
    DWORD WriteStenoWriterPacket(USB_Packet& packet);
    DWORD ReadStenoWriterPacket(USB_Packet& packet);
    int WriterInit();
    int WriterOpenFile();
    int WriterCloseFile();
    int GetStenoStrokes();
    int GetNextBufferedStroke(CStroke& stroke);
    unsigned TransferTimeout() const;

    UINT m_nBytesRead = 0;
    std::unique_ptr<USB_Packet> m_pHostPacket;
    std::unique_ptr<USB_Packet> m_pWriterPacket;
    std::unique_ptr<IUsbTransport> m_pDevice;
    UINT m_nSequence = 1;
    UINT m_nReadIndex = 0;
    int m_bFileOpened = 0;
    // One packet exchange at a time (the worker, and SendStenturaUsbNewFile from any thread).
    std::recursive_mutex m_exchange;
};
