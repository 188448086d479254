#include "serial/CommPortDlg.h"

namespace {

std::mutex g_factoryMutex;
CommPortDlgWindowFactory g_factory;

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

void AfxSetCommPortDlgWindowFactory(CommPortDlgWindowFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

CCommPortDlg::CCommPortDlg(void*)
{
}

CCommPortDlg::~CCommPortDlg()
{
    DestroyWindow();
}

BOOL CCommPortDlg::Create()
{
    if (m_window)
        return TRUE;
    CommPortDlgWindowFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    m_window = factory ? factory(*this) : AfxCreateCommPortDlgQtWindow(*this);
    return m_window != nullptr;
}

void CCommPortDlg::ShowWindow()
{
    if (m_window)
        m_window->Show();
}

void CCommPortDlg::DestroyWindow()
{
    if (m_window) {
        m_window->Destroy();
        m_window.reset();
    }
}

void CCommPortDlg::LogEvent(const CString& entry)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_strLog.GetLength() > kMaxLogText)
            m_strLog.Empty();
        m_strLog.Insert(0, entry);
    }
    if (m_window)
        m_window->PostUpdate();
}

int CCommPortDlg::GetReadData(unsigned char* buffer, long count)
{
    if (!buffer || count <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_strReadData.IsEmpty())
        return 0;
    int filled = 0;
    int high = -1;  // first hexadecimal digit of the byte being collected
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

LRESULT CCommPortDlg::OnUpdateData(WPARAM, LPARAM)
{
    CString text = GetLogText();
    if (m_window)
        m_window->SetLogText(text);
    return 0;
}

void CCommPortDlg::OnBnClickedButtonSubmit()
{
    if (!m_window)
        return;
    CString typed = m_window->GetEntryText();
    if (typed.IsEmpty())
        return;
    CString shown;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strReadData += typed;
        m_strLog.Insert(0, "\r\nDebug Read Data Submitted:\r\n" + typed + "\r\n\r\n");
        shown = m_strLog;
    }
    m_window->SetEntryText(CString());
    m_window->SetLogText(shown);
}

CString CCommPortDlg::GetLogText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLog;
}

CString CCommPortDlg::GetPendingReadData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strReadData;
}
