#pragma once
// "Mira USB Realtime" (writer type 23): packets with the 32-byte USB header; the source opens the
// writer's file "REALTIME.000", reads it in chunks of up to 512 bytes from a growing offset,
// drops the records that were in it before the writer first answered a read with no data, and
// delivers the 8-byte records that follow (the stroke in the first four bytes).
//
// The writer is the first present USB device whose description contains the profile's
// "MiraUsbRealtime"/"DeviceDescription" text and whose ids match "VendorId"/"ProductId" (0: any);
// endpoints as for every USB source (usb/UsbStenoStream.h).
#include "afxwin.h"
#include "usb/UsbStenoStream.h"

#include <atomic>

class CCybraUsbDlg;

class CCybraUsb : public CUsbStenoStream {
public:
    using Packet = TUsbPacket<512>;
    enum : int { ActionInit = 1, ActionClosed = 6, ActionOpenFile = 17, ActionCloseFile = 18, ActionRead = 19 };
    static constexpr UINT kChunk = 512;
    static constexpr UINT kRecordBytes = 8;

    explicit CCybraUsb(long nID);
    ~CCybraUsb() override;
    // Cancels a pending read, then closes the device.
    void CloseDevice() override;

protected:
    // Finds and opens the writer and initialises it: 1, else 4 (the device closed again).
    virtual int OpenWriter();
    // Puts m_nSequence into the packet (then increments it) and sends header and data: 1 on
    // success, 0 without a device or when the write fails.
    int WritePacket(Packet& packet);
    // Waits at most m_nTimeout ms for the answer to the last packet written into m_Packet: 1, or
    // 0 on a time-out or a failed read (m_Packet is then a new packet).
    int ReadPacket();
    // The realtime read: 1 with m_Packet holding an answer, or a new packet while the answer
    // has not arrived (it reads as an empty reply); 0 when the read could not start or failed,
    // or when it started and is pending. m_Packet is written only once the read has completed.
    int ReadPacketAsync();
    // Ends a pending read (m_Packet then stays a new packet).
    void CancelPendingRead();
    // Sends the close-file packet: 1 when the writer answers with action 6.
    int CloseRealtimeFile();
    void LogPacket(const Packet& packet);
    void LogLastError(int nCode);

    UINT m_nSequence = 0;
    UINT m_nTimeout = 500;
    Packet m_Packet;
    int m_bReadPending = 0;

private:
    // Takes a completed read into m_Packet when it answers the last packet written, with its
    // data length cut to what arrived; false (m_Packet left alone) for a short or stale reply.
    bool TakeReply(const std::vector<std::uint8_t>& reply);
    UINT m_nLastWritten = 0;
};

class CCybraUsbRealtime : public CCybraUsb {
public:
    explicit CCybraUsbRealtime(long nID);
    ~CCybraUsbRealtime() override;

    // The "Translation" window; null when none (user-interface thread).
    CCybraUsbDlg* GetFirstStrokeDialog() const { return m_pFirstStrokeDlg; }

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int OpenStream() override { return OpenWriter(); }
    void CloseStream() override;
    int DoPreThreadStart() override;
    void DoPostThreadEnd() override;
    int OpenWriter() override;

    // Sends the open-file packet for "REALTIME.000": 1 when the writer answers with action 17.
    int OpenRealtimeFile();
    // From the worker: asks the window's thread to show or hide the window; never waits.
    void PostShowDialog(bool bShow);
    void DestroyDialog();
    // The record at m_nRecordPos holds a whole stroke.
    bool HasRecord() const;

    int m_bAfterEmpty = 0;
    int m_bFileOpen = 0;
    WORD m_nRecordPos = 0;
    UINT m_nFileOffset = 0;
    CCybraUsbDlg* m_pFirstStrokeDlg = nullptr;
    // The window's handle for the worker's posts (null when there is no window).
    std::atomic<HWND> m_hFirstStrokeDlg{nullptr};
    std::atomic<int> m_nDlgShown{-1};
};

// The download variant: no writer type makes it, and its reading steps are not given.
class CCybraUsbDownload : public CCybraUsb {
public:
    explicit CCybraUsbDownload(long nID);
    ~CCybraUsbDownload() override;
};
