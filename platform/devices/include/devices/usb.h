#pragma once
// A USB writer's bulk pipe: one OUT and one IN endpoint of one interface of the device a setting
// names (vendor and product id). The real transport is libusb-1.0; tests install a factory that
// makes an in-process fake speaking the writer's protocol.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CUsbDeviceIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int interfaceNumber = 0;
    std::uint8_t outEndpoint = 0x01;
    std::uint8_t inEndpoint = 0x81;
    // When set, the device at that path of ListDevices (the ids are then not looked at).
    std::string path;
};

// A present USB device: where it sits ("usb:<bus>-<port>.<port>..."), its ids, its
// description (manufacturer and product strings; empty when the device cannot be asked), and
// its first interface with a bulk IN and a bulk OUT endpoint (number -1 when it has none).
struct CUsbDeviceListing {
    std::string path;
    std::string description;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int bulkInterface = -1;
    std::uint8_t bulkInterfaceClass = 0;
    std::uint8_t bulkIn = 0;
    std::uint8_t bulkOut = 0;
};

// The interface class of vendor-specific interfaces.
constexpr std::uint8_t kUsbClassVendorSpecific = 0xFF;

class IUsbTransport {
public:
    enum ReadState : int { ReadFailed = -1, ReadPending = 0, ReadComplete = 1 };

    virtual ~IUsbTransport() = default;
    // The devices present now (empty when the list cannot be had).
    virtual std::vector<CUsbDeviceListing> ListDevices() = 0;
    // Opens the device at identity.path, else the first present device of those ids, and claims
    // its interface.
    virtual bool Open(const CUsbDeviceIdentity& identity) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Blocking transfers: the bytes moved (0 on a time-out), -1 when the transfer failed.
    virtual long Write(const void* pData, std::size_t nBytes, unsigned timeoutMs) = 0;
    virtual long Read(void* pData, std::size_t nMaxBytes, unsigned timeoutMs) = 0;
    // An asynchronous read of up to nMaxBytes into the transport's own buffer: false when one is
    // already pending or it cannot start. PollRead never waits; on ReadComplete data holds what
    // arrived and the read is over. CancelRead ends a pending read and waits for it.
    virtual bool StartRead(std::size_t nMaxBytes) = 0;
    virtual int PollRead(std::vector<std::uint8_t>& data) = 0;
    virtual void CancelRead() = 0;
};

using UsbTransportFactory = std::function<std::unique_ptr<IUsbTransport>()>;

// A new transport: libusb-1.0, or what the installed factory makes.
std::unique_ptr<IUsbTransport> UsbNewTransport();
// Installs a factory (empty: libusb); returns the one it replaced.
UsbTransportFactory UsbSetTransportFactory(UsbTransportFactory factory);
