/*
 * Reaches USB devices through libusb behind IUsbTransport, and holds the replaceable factory from
 * which callers get a transport. Open finds a device by its path, or by vendor and product id when
 * the path is empty, claims the interface and keeps the identity whose endpoints later reads and
 * writes use. Blocking transfers go through Bulk. An asynchronous read runs from StartRead through
 * PollRead until it completes, fails or is ended by CancelRead. Its callback runs inside libusb
 * calls that handle events, such as the one in PollRead, so the read makes no visible progress
 * unless it is polled.
 */
#include "devices/usb.h"

#include <libusb.h>

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_factoryMutex;
// Empty means that UsbNewTransport makes the libusb transport. Guarded by g_factoryMutex, for
// calling as well as for swapping.
UsbTransportFactory g_factory;

// Builds the name that ListDevices reports and Open compares, so both must use this function. Bus
// 1 with ports 2 and 3 gives "usb:1-2.3"; with no ports, or an error from libusb, the loop does
// not run and the name is just "usb:1".
std::string DevicePath(libusb_device* device)
{
    std::uint8_t ports[8];
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = "usb:" + std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < n; ++i)
        path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return path;
}

std::string StringDescriptor(libusb_device_handle* handle, std::uint8_t index)
{
    // Index 0 in a device descriptor means that the device has no such string.
    if (index == 0)
        return {};
    unsigned char text[256];
    const int n = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
    return n > 0 ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n)) : std::string();
}

// The first interface (first alternate setting) of the active configuration with a bulk IN and a
// bulk OUT endpoint.
void FindBulkInterface(libusb_device* device, CUsbDeviceListing& entry)
{
    libusb_config_descriptor* config = nullptr;
    // An unconfigured device has no active configuration, so its first one is tried instead. With
    // neither, entry is left as it came.
    if (libusb_get_active_config_descriptor(device, &config) != 0 &&
        libusb_get_config_descriptor(device, 0, &config) != 0)
        return;
    for (int i = 0; i < config->bNumInterfaces && entry.bulkInterface < 0; ++i) {
        if (config->interface[i].num_altsetting < 1)
            continue;
        const libusb_interface_descriptor& alt = config->interface[i].altsetting[0];
        // Zero can stand for "not found yet": an IN address has the direction bit set, and
        // endpoint 0 is the control endpoint, so a bulk OUT endpoint cannot have address 0.
        std::uint8_t in = 0, out = 0;
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                continue;
            if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
                if (!in)
                    in = ep.bEndpointAddress;
            } else if (!out) {
                out = ep.bEndpointAddress;
            }
        }
        // Both endpoints must belong to the same interface, because Open claims just one. Setting
        // bulkInterface also ends the outer loop, which relies on entry arriving with a negative
        // value there.
        if (in && out) {
            entry.bulkInterface = alt.bInterfaceNumber;
            entry.bulkInterfaceClass = alt.bInterfaceClass;
            entry.bulkIn = in;
            entry.bulkOut = out;
        }
    }
    libusb_free_config_descriptor(config);
}

class CLibusbTransport : public IUsbTransport {
public:
    ~CLibusbTransport() override { Close(); }

    bool Open(const CUsbDeviceIdentity& identity) override
    {
        // Opening again starts from nothing: a pending read, claim or handle from an earlier Open
        // is given up first, even if this Open then fails.
        Close();
        if (libusb_init(&m_ctx) != 0) {
            m_ctx = nullptr;
            return false;
        }
        if (identity.path.empty()) {
            // Takes the first match that libusb finds; two devices with the same ids need a path
            // to be told apart.
            m_handle = libusb_open_device_with_vid_pid(m_ctx, identity.vendorId, identity.productId);
        } else {
            libusb_device** list = nullptr;
            const ssize_t n = libusb_get_device_list(m_ctx, &list);
            // Stops at the first matching device that opens. The ids in identity are not compared
            // on this route, just the path.
            for (ssize_t i = 0; i < n && !m_handle; ++i)
                if (DevicePath(list[i]) == identity.path && libusb_open(list[i], &m_handle) != 0)
                    m_handle = nullptr;
            // An open handle holds its own reference to the device, so the references held by the
            // list can be dropped here.
            if (n >= 0)
                libusb_free_device_list(list, 1);
        }
        if (!m_handle) {
            Close();
            return false;
        }
        // Has to precede the claim: libusb then detaches a kernel driver when claiming and
        // attaches it again on release. Where the platform lacks this the call fails, and the
        // claim is tried all the same.
        libusb_set_auto_detach_kernel_driver(m_handle, 1);
        if (libusb_claim_interface(m_handle, identity.interfaceNumber) != 0) {
            Close();
            return false;
        }
        // Stored once the claim has succeeded, so that Close releases the interface number that
        // was really claimed.
        m_identity = identity;
        m_claimed = true;
        return true;
    }

    void Close() override
    {
        // The order matters: the read must have ended before its transfer is freed, the interface
        // is released through a handle that is still open, and the context goes last because the
        // others belong to it.
        CancelRead();
        if (m_transfer) {
            libusb_free_transfer(m_transfer);
            m_transfer = nullptr;
        }
        if (m_handle) {
            if (m_claimed)
                libusb_release_interface(m_handle, m_identity.interfaceNumber);
            libusb_close(m_handle);
            m_handle = nullptr;
        }
        m_claimed = false;
        if (m_ctx) {
            libusb_exit(m_ctx);
            m_ctx = nullptr;
        }
    }

    bool IsOpen() const override { return m_handle != nullptr; }

    std::vector<CUsbDeviceListing> ListDevices() override
    {
        std::vector<CUsbDeviceListing> out;
        // A context of its own keeps listing independent of Open and leaves a device opened by
        // this object undisturbed.
        libusb_context* ctx = nullptr;
        if (libusb_init(&ctx) != 0)
            return out;
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx, &list);
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(list[i], &d) != 0)
                continue;
            CUsbDeviceListing entry;
            entry.path = DevicePath(list[i]);
            entry.vendorId = d.idVendor;
            entry.productId = d.idProduct;
            FindBulkInterface(list[i], entry);
            libusb_device_handle* h = nullptr;
            // Reading the strings needs an open handle. A device that cannot be opened, for want
            // of access rights for instance, is still listed, without a description from here.
            if (libusb_open(list[i], &h) == 0) {
                const std::string maker = StringDescriptor(h, d.iManufacturer);
                const std::string product = StringDescriptor(h, d.iProduct);
                // With one string missing the other stands alone, without a stray blank.
                entry.description = maker.empty() || product.empty() ? maker + product : maker + " " + product;
                libusb_close(h);
            }
            out.push_back(std::move(entry));
        }
        if (n >= 0)
            libusb_free_device_list(list, 1);
        libusb_exit(ctx);
        return out;
    }

    long Write(const void* pData, std::size_t nBytes, unsigned timeoutMs) override
    {
        return Bulk(m_identity.outEndpoint, const_cast<void*>(pData), nBytes, timeoutMs);
    }

    long Read(void* pData, std::size_t nMaxBytes, unsigned timeoutMs) override
    {
        return Bulk(m_identity.inEndpoint, pData, nMaxBytes, timeoutMs);
    }

    bool StartRead(std::size_t nMaxBytes) override
    {
        // One read at a time: m_buffer must not be resized while libusb may still write into it.
        if (!m_handle || m_pending)
            return false;
        if (!m_transfer && !(m_transfer = libusb_alloc_transfer(0)))
            return false;
        m_buffer.assign(nMaxBytes, 0);
        // Cleared before submitting, so that a completion is not overwritten by a late reset.
        m_done = false;
        libusb_fill_bulk_transfer(m_transfer, m_handle, m_identity.inEndpoint, m_buffer.data(),
                                  static_cast<int>(m_buffer.size()), &CLibusbTransport::Done, this, 0);
        if (libusb_submit_transfer(m_transfer) != 0)
            return false;
        m_pending = true;
        return true;
    }

    int PollRead(std::vector<std::uint8_t>& data) override
    {
        if (!m_pending)
            return ReadFailed;
        timeval zero{0, 0};
        // A zero time-out handles the events that are ready and returns without blocking.
        libusb_handle_events_timeout_completed(m_ctx, &zero, nullptr);
        if (!m_done)
            return ReadPending;
        // Cleared before the status is looked at, so that StartRead can be called again after a
        // failed read too.
        m_pending = false;
        if (m_transfer->status != LIBUSB_TRANSFER_COMPLETED)
            return ReadFailed;
        // Only what the device sent, never more than the buffer holds.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(m_transfer->actual_length), m_buffer.size());
        data.assign(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n));
        return ReadComplete;
    }

    void CancelRead() override
    {
        if (!m_pending)
            return;
        libusb_cancel_transfer(m_transfer);
        // Cancelling is just a request. The transfer and the buffer stay in libusb's hands until
        // the callback has run, so events are handled until it has.
        while (!m_done)
            libusb_handle_events_completed(m_ctx, nullptr);
        m_pending = false;
    }

private:
    static void LIBUSB_CALL Done(libusb_transfer* transfer)
    {
        static_cast<CLibusbTransport*>(transfer->user_data)->m_done = true;
    }

    // Returns the bytes moved, or -1 without a handle or on an error. A time-out is no error: if 3
    // of 10 bytes moved before it the result is 3, and if none did it is 0.
    long Bulk(std::uint8_t endpoint, void* pData, std::size_t nBytes, unsigned timeoutMs)
    {
        if (!m_handle)
            return -1;
        int moved = 0;
        const int r = libusb_bulk_transfer(m_handle, endpoint, static_cast<unsigned char*>(pData),
                                           static_cast<int>(nBytes), &moved, timeoutMs);
        if (r != 0 && r != LIBUSB_ERROR_TIMEOUT)
            return -1;
        return moved;
    }

    libusb_context* m_ctx = nullptr;
    libusb_device_handle* m_handle = nullptr;
    CUsbDeviceIdentity m_identity;
    bool m_claimed = false;
    libusb_transfer* m_transfer = nullptr;
    std::vector<std::uint8_t> m_buffer;
    bool m_pending = false;
    bool m_done = false;
};

}  // namespace

std::unique_ptr<IUsbTransport> UsbNewTransport()
{
    {
        // The factory is called with the lock held, so it must not call UsbNewTransport or
        // UsbSetTransportFactory itself; the mutex is not recursive.
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        if (g_factory)
            return g_factory();
    }
    return std::make_unique<CLibusbTransport>();
}

UsbTransportFactory UsbSetTransportFactory(UsbTransportFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    // After the swap the parameter holds the previous factory, which the caller can hand back
    // later to restore it.
    std::swap(g_factory, factory);
    return factory;
}
