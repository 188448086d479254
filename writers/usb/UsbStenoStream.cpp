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

CUsbStenoStream::CUsbStenoStream(long nID) : CStenoStream(nID)
{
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
    CloseDevice();
    CUsbDeviceIdentity identity = UsbReadDeviceIdentity(pszSection);
    const bool named = !strText.IsEmpty() || identity.vendorId != 0 || identity.productId != 0;
    std::unique_ptr<IUsbTransport> device = UsbNewTransport();
    if (device && named) {
        for (const CUsbDeviceListing& entry : device->ListDevices()) {
            DebugMessage(CString(entry.description.c_str()) + " " + entry.path.c_str());
            if (!strText.IsEmpty() && entry.description.find(strText.GetString()) == std::string::npos)
                continue;
            if ((identity.vendorId && entry.vendorId != identity.vendorId) ||
                (identity.productId && entry.productId != identity.productId))
                continue;
            DebugMessage(CString("Found: ") + entry.description.c_str());
            DebugMessage(CString("Attempting to open: ") + entry.path.c_str());
            identity.path = entry.path;
            if (device->Open(identity)) {
                DebugMessage("Open device succeeded");
                m_hDevice = std::move(device);
                return StenoStreamReady;
            }
            DebugMessage("Open device failed");
        }
    }
    DebugMessage("No device found");
    return StenoStreamInitError;
}
