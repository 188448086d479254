/*
 * Finds a USB writer among the attached devices and opens it. UsbFindWriters narrows a device
 * listing to the candidates that a profile section allows, and OpenDevice tries them in listing
 * order until one opens. The opened transport then belongs to the stream, in m_hDevice, until
 * CloseDevice or the destructor releases it.
 */
#include "usb/UsbStenoStream.h"

#include "afx/profile.h"

#include <cstring>

CUsbDeviceIdentity UsbReadDeviceIdentity(const char* pszSection)
{
    CUsbDeviceIdentity id;
    CAppProfile* p = AfxGetAppProfile();
    id.vendorId = static_cast<std::uint16_t>(p->GetProfileInt(pszSection, "VendorId", 0));
    id.productId = static_cast<std::uint16_t>(p->GetProfileInt(pszSection, "ProductId", 0));
    id.interfaceNumber = static_cast<int>(p->GetProfileInt(pszSection, "Interface", 0));
    id.outEndpoint = static_cast<std::uint8_t>(p->GetProfileInt(pszSection, "OutEndpoint", 0x01));
    id.inEndpoint = static_cast<std::uint8_t>(p->GetProfileInt(pszSection, "InEndpoint", 0x81));
    return id;
}

CString UsbReadDeviceDescription(const char* pszSection)
{
    return AfxGetAppProfile()->GetProfileString(pszSection, "DeviceDescription", "");
}

std::vector<CUsbWriterCandidate> UsbFindWriters(const std::vector<CUsbDeviceListing>& devices,
                                                const char* pszSection, const CString& strText,
                                                bool bVendorInterface)
{
    CAppProfile* p = AfxGetAppProfile();
    const CUsbDeviceIdentity named = UsbReadDeviceIdentity(pszSection);
    // One id is enough: with a vendor id set and a product id of 0, every product of that vendor
    // matches, and neither strText nor bVendorInterface is consulted.
    const bool byIds = named.vendorId != 0 || named.productId != 0;
    // The default -1 marks a setting the section lacks, which the defaults 0, 0x01 and 0x81 in
    // UsbReadDeviceIdentity would hide. An explicit interface 0 can thus still override the
    // device.
    const int nInterface = static_cast<int>(p->GetProfileInt(pszSection, "Interface", -1));
    const int nOut = static_cast<int>(p->GetProfileInt(pszSection, "OutEndpoint", -1));
    const int nIn = static_cast<int>(p->GetProfileInt(pszSection, "InEndpoint", -1));
    std::vector<CUsbWriterCandidate> found;
    for (const CUsbDeviceListing& entry : devices) {
        if (byIds) {
            if ((named.vendorId && entry.vendorId != named.vendorId) ||
                (named.productId && entry.productId != named.productId))
                continue;
        } else {
            // The empty text is refused first because a search for an empty string succeeds at
            // position 0 and would match every device.
            if (strText.IsEmpty() || entry.description.find(strText.GetString()) == std::string::npos)
                continue;
            if (bVendorInterface && (entry.bulkInterface < 0 || entry.bulkInterfaceClass != kUsbClassVendorSpecific))
                continue;
        }
        CUsbWriterCandidate c;
        c.listing = entry;
        c.identity = named;
        c.identity.vendorId = entry.vendorId;
        c.identity.productId = entry.productId;
        c.identity.path = entry.path;
        const bool fromDevice = entry.bulkInterface >= 0;
        // The section wins, then the device, then the fixed default: with OutEndpoint unset, a
        // device whose bulkOut is 0x02 gives 0x02, and one without a bulk interface gives 0x01.
        c.identity.interfaceNumber = nInterface >= 0 ? nInterface : fromDevice ? entry.bulkInterface : 0;
        c.identity.outEndpoint = static_cast<std::uint8_t>(nOut >= 0 ? nOut : fromDevice ? entry.bulkOut : 0x01);
        c.identity.inEndpoint = static_cast<std::uint8_t>(nIn >= 0 ? nIn : fromDevice ? entry.bulkIn : 0x81);
        found.push_back(std::move(c));
    }
    return found;
}

CUsbStenoStream::CUsbStenoStream(long nID) : CStenoStream(nID)
{
    SetLineError(StenoStreamInitError);
}

CUsbStenoStream::~CUsbStenoStream()
{
    CUsbStenoStream::CloseDevice();
}

void CUsbStenoStream::CloseDevice()
{
    if (m_hDevice)
        m_hDevice->Close();
    m_hDevice.reset();
}

int CUsbStenoStream::OpenDevice(const char* pszSection, CString strText)
{
    DebugMessage("Starting USB communications 2023.06.006");
    // A device still held is released before the search, so a failed open does not leave the old
    // one in use.
    CloseDevice();
    std::unique_ptr<IUsbTransport> device = UsbNewTransport();
    if (device) {
        const std::vector<CUsbDeviceListing> devices = device->ListDevices();
        for (const CUsbDeviceListing& entry : devices)
            DebugMessage(CString(entry.description.c_str()) + " " + entry.path.c_str());
        for (const CUsbWriterCandidate& c : UsbFindWriters(devices, pszSection, strText, false)) {
            DebugMessage(CString("Found: ") + c.listing.description.c_str());
            DebugMessage(CString("Attempting to open: ") + c.listing.path.c_str());
            if (device->Open(c.identity)) {
                DebugMessage("Open device succeeded");
                // Ownership moves only after a successful open, and the return must follow at once
                // because device is now null. After a failed open the same transport object is
                // tried on the next candidate.
                m_hDevice = std::move(device);
                return StenoStreamReady;
            }
            DebugMessage("Open device failed");
        }
    }
    DebugMessage("No device found");
    return StenoStreamInitError;
}
