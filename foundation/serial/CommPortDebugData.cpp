#include "serial/CommPortDebugData.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

void CCommPortDebugData::LogEvent(const CString& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_strLog.GetLength() > kMaxLogText)
        m_strLog.Empty();
    m_strLog.Insert(0, entry);
}

// Works through the pending text from its front, removing each character it looks at: a
// line feed ends the call; two hexadecimal digits make a byte; every other character is
// skipped without breaking a pair. A lone digit left at the end of a call is dropped.
int CCommPortDebugData::GetReadData(unsigned char* buffer, long count)
{
    if (!buffer || count <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_strReadData.IsEmpty())
        return 0;
    int filled = 0;
    int high = -1;  // first digit of the byte being collected
    int used = 0;
    const int length = m_strReadData.GetLength();
    while (used < length && filled < count) {
        char c = m_strReadData.GetAt(used++);
        if (c == '\n')
            break;
        int v = HexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            buffer[filled++] = static_cast<unsigned char>(high * 16 + v);
            high = -1;
        }
    }
    m_strReadData.Delete(0, used);
    return filled;
}

BOOL CCommPortDebugData::Submit(const CString& typed, CString& logToShow)
{
    if (typed.IsEmpty())
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strReadData += typed;
    m_strLog.Insert(0, "\r\nDebug Read Data Submitted:\r\n" + typed + "\r\n\r\n");
    logToShow = m_strLog;
    return TRUE;
}

CString CCommPortDebugData::GetLogText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLog;
}

CString CCommPortDebugData::GetPendingReadData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strReadData;
}
