/*
 * Plays a USB device from memory, with its state in a Shared block that the test and several
 * transports can hold at once. Write passes a packet to the script and queues the replies; Read
 * and PollRead take them from the front. The Shared mutex guards that state, while the open and
 * pending flags belong to the single transport and are not locked.
 */
#include "ScriptedUsbTransport.h"

#include <algorithm>
#include <cstring>

std::vector<CUsbDeviceListing> CScriptedUsbTransport::ListDevices()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (!m_shared->present)
        return {};
    return {m_shared->listing};
}

bool CScriptedUsbTransport::Open(const CUsbDeviceIdentity& identity)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Counts refused attempts too, since it comes before the check.
    ++m_shared->opens;
    m_open = m_shared->present && (identity.path.empty() || identity.path == m_shared->listing.path);
    return m_open;
}

long CScriptedUsbTransport::Write(const void* pData, std::size_t nBytes, unsigned)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (!m_open || m_shared->failWrites)
        return -1;
    Bytes packet(static_cast<const std::uint8_t*>(pData), static_cast<const std::uint8_t*>(pData) + nBytes);
    m_shared->written.push_back(packet);
    // The script runs with the mutex held, so it must not lock Shared's mutex itself.
    if (m_shared->script)
        for (Bytes& reply : m_shared->script(packet))
            m_shared->replies.push_back(std::move(reply));
    return static_cast<long>(nBytes);
}

long CScriptedUsbTransport::Read(void* pData, std::size_t nMaxBytes, unsigned)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // With failReadsAfter at 2, two replies are delivered and the third read fails, even if a
    // reply is waiting.
    if (!m_open || (m_shared->failReadsAfter >= 0 && m_shared->repliesRead >= m_shared->failReadsAfter))
        return -1;
    if (m_shared->replies.empty())
        return 0;
    Bytes reply = std::move(m_shared->replies.front());
    m_shared->replies.pop_front();
    ++m_shared->repliesRead;
    // A reply longer than the caller's buffer is cut and its rest dropped; the next read starts
    // with the next reply.
    const std::size_t n = std::min(nMaxBytes, reply.size());
    std::memcpy(pData, reply.data(), n);
    return static_cast<long>(n);
}

bool CScriptedUsbTransport::StartRead(std::size_t nMaxBytes)
{
    if (!m_open || m_pending)
        return false;
    m_pending = true;
    m_ready = false;
    m_nMax = nMaxBytes;
    return true;
}

int CScriptedUsbTransport::PollRead(std::vector<std::uint8_t>& data)
{
    if (!m_pending)
        return ReadFailed;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->failReadsAfter >= 0 && m_shared->repliesRead >= m_shared->failReadsAfter) {
        m_pending = false;
        return ReadFailed;
    }
    if (m_shared->replies.empty())
        return ReadPending;
    // A read thus needs at least two polls once its reply is queued: the first sets m_ready, the
    // second delivers.
    if (!m_ready) {
        m_ready = true;  // arrives now; the caller sees it on its next poll
        return ReadPending;
    }
    Bytes reply = std::move(m_shared->replies.front());
    m_shared->replies.pop_front();
    ++m_shared->repliesRead;
    reply.resize(std::min(reply.size(), m_nMax));
    data = std::move(reply);
    m_pending = false;
    return ReadComplete;
}

CScriptedUsbTransport::Scope::Scope(std::shared_ptr<Shared> shared)
    : m_old(UsbSetTransportFactory([shared] { return std::make_unique<CScriptedUsbTransport>(shared); }))
{
}

CScriptedUsbTransport::Scope::~Scope()
{
    // Scopes that overlap must end in the reverse order of their creation, or a factory already
    // replaced comes back.
    UsbSetTransportFactory(m_old);
}
