#pragma once
// An in-process USB device for tests: each written packet goes to the protocol script, which
// answers with the packets the device sends back; reads take them in order. An asynchronous read
// completes on the poll after the one that found its reply, as a real transfer does later.
#include "devices/usb.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CScriptedUsbTransport : public IUsbTransport {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Gets every written packet; returns the replies.
    using Script = std::function<std::vector<Bytes>(const Bytes& written)>;

    struct Shared {
        std::mutex mutex;
        Script script;
        bool present = true;
        // The device as ListDevices shows it while present.
        CUsbDeviceListing listing{"usb:1-1", "Scripted USB writer", 0x1234, 0x5678, 0, kUsbClassVendorSpecific, 0x81, 0x01};
        bool failWrites = false;
        // Every read fails (a writer that stopped answering or was taken away) once this many
        // replies were read; -1 never.
        int failReadsAfter = -1;
        int repliesRead = 0;
        std::vector<Bytes> written;
        std::deque<Bytes> replies;
        int opens = 0;
    };

    explicit CScriptedUsbTransport(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    std::vector<CUsbDeviceListing> ListDevices() override;
    bool Open(const CUsbDeviceIdentity& identity) override;
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    long Write(const void* pData, std::size_t nBytes, unsigned timeoutMs) override;
    long Read(void* pData, std::size_t nMaxBytes, unsigned timeoutMs) override;
    bool StartRead(std::size_t nMaxBytes) override;
    int PollRead(std::vector<std::uint8_t>& data) override;
    void CancelRead() override { m_pending = false; }

    // Installs a factory making transports on shared for the scope's life.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<Shared> shared);
        ~Scope();

    private:
        UsbTransportFactory m_old;
    };

private:
    std::shared_ptr<Shared> m_shared;
    bool m_open = false;
    bool m_pending = false;
    bool m_ready = false;
    std::size_t m_nMax = 0;
};
