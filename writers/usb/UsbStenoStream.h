#pragma once
// What the USB writer drivers share: the packet with its 32-byte header ("SG", sequence, action,
// data length, parameters; little-endian), the device identity kept in a driver's profile
// section, and a source that finds its writer among the present USB devices.
#include "devices/usb.h"
#include "stream/StenoStream.h"

#include <algorithm>
#include <memory>
#include <vector>

template <std::size_t DataBytes>
class TUsbPacket {
public:
    static constexpr std::size_t kHeader = 32;
    static constexpr std::size_t kData = DataBytes;
    static constexpr std::size_t kSize = kHeader + DataBytes;
    TUsbPacket() : bytes(kSize, 0) {}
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
    // Header cleared (the data stays).
    void Clear() { std::fill(bytes.begin(), bytes.begin() + kHeader, BYTE(0)); }
    // A new packet: the signature, every other byte 0.
    void Reset()
    {
        std::fill(bytes.begin(), bytes.end(), BYTE(0));
        SetSync();
    }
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

// The device a profile section names: "VendorId", "ProductId" (0: any), "Interface",
// "OutEndpoint", "InEndpoint".
CUsbDeviceIdentity UsbReadDeviceIdentity(const char* pszSection);

// The section's "DeviceDescription": the text a writer's manufacturer and product strings hold.
// Empty until the user names it (or picks an attached writer, which sets the ids instead).
CString UsbReadDeviceDescription(const char* pszSection);

// The present devices that are the writer, each with the identity to open it by: with ids in
// the profile section, the devices of those ids (the override); otherwise the devices whose
// description (manufacturer and product strings) contains strText, and with bVendorInterface
// only those with a vendor-specific bulk interface. Interface and endpoints come from the
// device unless the section sets them. Nothing to go by matches nothing.
struct CUsbWriterCandidate {
    CUsbDeviceListing listing;
    CUsbDeviceIdentity identity;
};
std::vector<CUsbWriterCandidate> UsbFindWriters(const std::vector<CUsbDeviceListing>& devices,
                                                const char* pszSection, const CString& strText,
                                                bool bVendorInterface);

class CUsbStenoStream : public CStenoStream {
public:
    // The line error of the USB drivers is 4: the writer is not there or does not answer.
    explicit CUsbStenoStream(long nID);
    ~CUsbStenoStream() override;
    // Closes and clears the device.
    virtual void CloseDevice();

protected:
    // Opens the first of UsbFindWriters: 1 with m_hDevice open, else 4. With neither a text
    // nor an id to go by no device is taken, so the driver never claims an unrelated device.
    int OpenDevice(const char* pszSection, CString strText);

    std::unique_ptr<IUsbTransport> m_hDevice;
};
