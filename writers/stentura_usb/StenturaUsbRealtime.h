#pragma once
// "Stentura USB Realtime" (writer type 20): packets with a 32-byte header exchanged over the
// writer's USB bulk pipe; the strokes of the writer's realtime file are asked for in chunks of at
// most 512 bytes, 8 bytes a stroke. The device is named by the profile section
// "StenturaUsbRealtime" ("VendorId", "ProductId", "Interface", "OutEndpoint", "InEndpoint").
#include "devices/usb.h"
#include "stream/StenoStream.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CStenturaUsbRealtime : public CStenoStream {
public:
    // A packet buffer: the header (sync "SG", sequence, action, data length, five parameters,
    // little-endian) and up to 65536 data bytes.
    class USB_Packet {
    public:
        static constexpr std::size_t kHeader = 32;
        static constexpr std::size_t kSize = kHeader + 65536;
        USB_Packet() : bytes(kSize, 0) {}
        UINT Sequence() const { return Get32(2); }
        void SetSequence(UINT n) { Put32(2, n); }
        int Action() const { return bytes[6] | (bytes[7] << 8); }
        void SetAction(int a)
        {
            bytes[6] = static_cast<BYTE>(a);
            bytes[7] = static_cast<BYTE>(a >> 8);
        }
        UINT DataLength() const { return Get32(8); }
        void SetDataLength(UINT n) { Put32(8, n); }
        UINT Param(int i) const { return Get32(12 + 4 * (i - 1)); }
        void SetParam(int i, UINT v) { Put32(12 + 4 * (i - 1), v); }
        void SetSync() { bytes[0] = 'S', bytes[1] = 'G'; }
        // Header and data cleared.
        void Clear() { std::fill(bytes.begin(), bytes.begin() + kHeader, BYTE(0)); }
        BYTE* Data() { return bytes.data() + kHeader; }
        const BYTE* Data() const { return bytes.data() + kHeader; }
        UINT Get32(std::size_t at) const
        {
            return UINT(bytes[at]) | UINT(bytes[at + 1]) << 8 | UINT(bytes[at + 2]) << 16 | UINT(bytes[at + 3]) << 24;
        }
        void Put32(std::size_t at, UINT v)
        {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
        }
        std::vector<BYTE> bytes;
    };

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
